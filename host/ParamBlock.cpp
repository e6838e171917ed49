// Parameter block: the per-object store behind a descriptor.
#include "ParamBlock.h"

#include <cmath>
#include <cstring>

#include "ClassDesc.h"
#include "SaveLoad.h"

namespace {

// These types share the slot's `i` field and are read through the int GetValue.
bool IsIntLike(ParamType2 type) {
    return type == TYPE_INT || type == TYPE_BOOL || type == TYPE_TIMEVALUE;
}

// Animated int-like values fall between whole numbers on sloped keys; take the nearest,
// kept inside the 32-bit range.
int RoundToInt(double v) {
    // The negated comparisons also send NaN to INT32_MIN. For example, 2.5 becomes 3, -2.5 becomes
    // -3 (lround rounds halves away from zero), and 3e9 becomes INT32_MAX.
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (!(v < 2147483647.0))
        return INT32_MAX;
    return static_cast<int>(std::lround(v));
}

}  // namespace

// There is one slot per descriptor parameter, in index order. An undeclared default is 0, and an
// int-like default is truncated (2.7 gives 2). A table starts with `initialTableCount` entries.
IParamBlock2::IParamBlock2(const ParamBlockDesc2& desc)
    : desc_(desc), slots_(static_cast<size_t>(desc.Count())) {
    for (int i = 0; i < desc.Count(); ++i) {
        const ParamDef& def = desc.GetParamDef(i);
        Slot& slot = slots_[i];
        const double d = def.defaultDeclared ? def.defaultValue : 0.0;
        if (def.type == TYPE_FLOAT)
            slot.f = static_cast<float>(d);
        else if (IsIntLike(def.type))
            slot.i = static_cast<int>(d);
        else if (def.type == TYPE_STRING)
            slot.s = def.defaultString ? def.defaultString : L"";
        else if (def.type == TYPE_INODE_TAB)
            slot.nodes.SetCount(def.initialTableCount);
        // The controller is seeded with the slot's start value: `f` for a float, `i` for any other
        // type.
        if (def.Animatable())
            slot.control = std::make_unique<Control>(def.type == TYPE_FLOAT ? slot.f : slot.i);
    }
}

IParamBlock2::~IParamBlock2() = default;

// The owner is the first dependent that holds this block among its own references; null when none
// does.
ReferenceMaker* IParamBlock2::GetOwner() const {
    for (ReferenceMaker* maker : Dependents()) {
        for (int i = 0; i < maker->NumRefs(); ++i)
            if (maker->GetReference(i) == this)
                return maker;
    }
    return nullptr;
}

// The copy is entered in `remap` before its slots are filled. Nodes are shared, not cloned: the
// copy becomes a dependent of each non-null node so that it also hears of their deletion.
// Controllers are copied by value.
RefTargetHandle IParamBlock2::Clone(RemapDir& remap) {
    auto* copy = new IParamBlock2(desc_);
    remap.AddEntry(this, copy);
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Slot& from = slots_[i];
        Slot& to = copy->slots_[i];
        to.i = from.i;
        to.f = from.f;
        to.s = from.s;
        to.nodes = from.nodes;
        for (int k = 0; k < to.nodes.Count(); ++k)
            if (to.nodes[k])
                to.nodes[k]->AddDependent(copy);
        if (from.control)
            to.control = std::make_unique<Control>(*from.control);
    }
    return copy;
}

RefResult IParamBlock2::NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&,
                                         RefMessage message, BOOL) {
    // A deleted target that is not a node casts to null, and ForgetNode ignores it.
    if (message == REFMSG_TARGET_DELETED)
        ForgetNode(dynamic_cast<INode*>(target));
    return REF_SUCCEED;
}

void IParamBlock2::ForgetNode(INode* node) {
    if (!node)
        return;
    for (size_t i = 0; i < slots_.size(); ++i) {
        Tab<INode*>& nodes = slots_[i].nodes;
        bool removed = false;
        // Walking backwards keeps unvisited indexes in place as entries are deleted; every
        // occurrence of the node goes, with one Notify for each slot that lost any.
        for (int k = nodes.Count() - 1; k >= 0; --k) {
            if (nodes[k] == node) {
                nodes.Delete(k, 1);
                removed = true;
            }
        }
        if (removed)
            Notify(desc_.IndextoID(static_cast<int>(i)));
    }
}

// This gives null for an id the descriptor does not know, and then leaves `*def` unwritten.
const IParamBlock2::Slot* IParamBlock2::Find(ParamID id, const ParamDef** def) const {
    const int index = desc_.IDtoIndex(id);
    if (index < 0)
        return nullptr;
    *def = &desc_.GetParamDef(index);
    return &slots_[index];
}

IParamBlock2::Slot* IParamBlock2::Find(ParamID id, const ParamDef** def) {
    return const_cast<Slot*>(static_cast<const IParamBlock2*>(this)->Find(id, def));
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, int& value, Interval& valid) const {
    const ParamDef* def = nullptr;
    const Slot* slot = Find(id, &def);
    if (!slot || !IsIntLike(def->type))
        return FALSE;
    // An animated value comes from the controller, which may also narrow `valid`; a static value
    // leaves `valid` as it was.
    value = slot->control ? RoundToInt(slot->control->GetValue(t, valid)) : slot->i;
    return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, float& value, Interval& valid) const {
    const ParamDef* def = nullptr;
    const Slot* slot = Find(id, &def);
    if (!slot || def->type != TYPE_FLOAT)
        return FALSE;
    value = slot->control ? static_cast<float>(slot->control->GetValue(t, valid)) : slot->f;
    return TRUE;
}

// An unknown id or a wrong type gives 0, the same as a stored 0; the validity is dropped.
int IParamBlock2::GetInt(ParamID id, TimeValue t) const {
    int v = 0;
    Interval ignored = FOREVER;
    return GetValue(id, t, v, ignored) ? v : 0;
}

float IParamBlock2::GetFloat(ParamID id, TimeValue t) const {
    float v = 0.0f;
    Interval ignored = FOREVER;
    return GetValue(id, t, v, ignored) ? v : 0.0f;
}

TimeValue IParamBlock2::GetTimeValue(ParamID id, TimeValue t) const {
    return GetInt(id, t);
}

// An unknown id or a non-string gives an empty string. The pointer is into the slot's string and
// holds only until that string is next assigned.
const wchar_t* IParamBlock2::GetStr(ParamID id, TimeValue) const {
    const ParamDef* def = nullptr;
    const Slot* slot = Find(id, &def);
    if (!slot || def->type != TYPE_STRING)
        return L"";
    return slot->s.c_str();
}

// A float parameter takes either kind of number. An int-like parameter takes only int calls, so
// SetValue with a float on one fails. An animated parameter is set at `t` through its controller.
// Notify runs only on success.
BOOL IParamBlock2::SetNumber(ParamID id, TimeValue t, double value, bool isInt) {
    const ParamDef* def = nullptr;
    Slot* slot = Find(id, &def);
    if (!slot)
        return FALSE;
    if (def->type == TYPE_FLOAT) {
        const float f = static_cast<float>(value);
        if (slot->control)
            slot->control->SetValue(t, f);
        else
            slot->f = f;
    } else if (IsIntLike(def->type) && isInt) {
        const int i = static_cast<int>(value);
        if (slot->control)
            slot->control->SetValue(t, i);
        else
            slot->i = i;
    } else {
        return FALSE;
    }
    Notify(id);
    return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, int value) {
    return SetNumber(id, t, value, true);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, float value) {
    return SetNumber(id, t, value, false);
}

// The time is ignored, and a null value is stored as an empty string.
BOOL IParamBlock2::SetValue(ParamID id, TimeValue, const wchar_t* value) {
    const ParamDef* def = nullptr;
    Slot* slot = Find(id, &def);
    if (!slot || def->type != TYPE_STRING)
        return FALSE;
    slot->s = value ? value : L"";
    Notify(id);
    return TRUE;
}

// A key needs a controller. Float parameters accept int or float keys; the others accept only int
// keys, passed on as a double.
BOOL IParamBlock2::SetKeyNumber(ParamID id, TimeValue t, double value, bool isInt) {
    const ParamDef* def = nullptr;
    Slot* slot = Find(id, &def);
    if (!slot || !slot->control)
        return FALSE;
    if (def->type != TYPE_FLOAT && !isInt)
        return FALSE;
    slot->control->SetKey(t, def->type == TYPE_FLOAT ? static_cast<float>(value) : value);
    Notify(id);
    return TRUE;
}

BOOL IParamBlock2::SetKey(ParamID id, TimeValue t, float value) {
    return SetKeyNumber(id, t, value, false);
}

BOOL IParamBlock2::SetKey(ParamID id, TimeValue t, int value) {
    return SetKeyNumber(id, t, value, true);
}

BOOL IParamBlock2::DeleteKeys(ParamID id) {
    const ParamDef* def = nullptr;
    Slot* slot = Find(id, &def);
    if (!slot || !slot->control)
        return FALSE;
    slot->control->DeleteKeys();
    Notify(id);
    return TRUE;
}

const Control* IParamBlock2::GetController(ParamID id) const {
    const ParamDef* def = nullptr;
    const Slot* slot = Find(id, &def);
    return slot ? slot->control.get() : nullptr;
}

// Every controller narrows one interval that starts as FOREVER, so the result holds only where
// every animated parameter holds; static parameters do not narrow it.
Interval IParamBlock2::GetValidity(TimeValue t) const {
    Interval valid = FOREVER;
    for (const Slot& slot : slots_)
        if (slot.control)
            slot.control->GetValue(t, valid);
    return valid;
}

int IParamBlock2::Count(ParamID id) const {
    const ParamDef* def = nullptr;
    const Slot* slot = Find(id, &def);
    return slot && def->IsTable() ? slot->nodes.Count() : 0;
}

INode* IParamBlock2::GetINode(ParamID id, TimeValue, int tabIndex) const {
    const ParamDef* def = nullptr;
    const Slot* slot = Find(id, &def);
    if (!slot || !def->IsTable() || tabIndex < 0 || tabIndex >= slot->nodes.Count())
        return nullptr;
    return slot->nodes[tabIndex];
}

// This gives -1 for an unknown or non-table id. The block depends on each non-null node it holds,
// so a node's deletion reaches ForgetNode.
int IParamBlock2::Append(ParamID id, INode* node) {
    const ParamDef* def = nullptr;
    Slot* slot = Find(id, &def);
    if (!slot || !def->IsTable())
        return -1;
    const int index = slot->nodes.Append(node);
    if (node)
        node->AddDependent(this);
    Notify(id);
    return index;
}

// Only in-range indexes are unhooked, and the count removed is the table's change in size. For
// example, with 3 entries, Delete(1, 5) unhooks entries 1 and 2 and returns 2.
int IParamBlock2::Delete(ParamID id, int start, int num) {
    const ParamDef* def = nullptr;
    Slot* slot = Find(id, &def);
    if (!slot || !def->IsTable())
        return 0;
    const int before = slot->nodes.Count();
    for (int k = start; k >= 0 && k < before && k < start + num; ++k)
        if (slot->nodes[k])
            slot->nodes[k]->RemoveDependent(this);
    slot->nodes.Delete(start, num);
    const int removed = before - slot->nodes.Count();
    if (removed > 0)
        Notify(id);
    return removed;
}

void IParamBlock2::Notify(ParamID id) {
    // A reaction may write other parameters; when that nested notification is over, the
    // outer reaction must still see its own id.
    const ParamID outer = lastNotifyId_;
    // Trace: Notify(A) runs a reaction that writes B. The inner call sees depth 2, drops back to 1
    // and puts A back. The outermost call ends at depth 0 and keeps its own id.
    lastNotifyId_ = id;
    ++notifyDepth_;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    --notifyDepth_;
    // Open rollouts show the new value, whoever wrote it (a control, a script, the object).
    ShowParamInOpenMaps(this, id);
    if (notifyDepth_ > 0)
        lastNotifyId_ = outer;
}

// --- scene files ---

namespace {

// Each parameter is saved under this chunk id; Load passes over chunks with other ids.
constexpr USHORT kSlotChunk = 0x2000;

// The value's bytes are written in memory order and at its own size, so the field widths are fixed
// by the casts at each call.
template <class T>
IOResult Put(ISave* s, const T& v) {
    ULONG n = 0;
    return s->Write(&v, sizeof v, &n);
}

template <class T>
bool Get(ILoad* l, T& v) {
    ULONG n = 0;
    return l->Read(&v, sizeof v, &n) == IO_OK;
}

}  // namespace

// Every slot is written whatever its type, in this order: int16 id, byte type, int32 `i`, float
// `f`, string, controller flag byte, then the controller's constant, its uint32 key count and each
// key's int32 time and value, then the uint32 node count and int32 node indexes.
IOResult IParamBlock2::Save(ISave* isave) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        const ParamDef& def = desc_.GetParamDef(static_cast<int>(i));
        const Slot& slot = slots_[i];
        isave->BeginChunk(kSlotChunk);
        Put(isave, static_cast<std::int16_t>(def.id));
        Put(isave, static_cast<std::uint8_t>(def.type));
        Put(isave, static_cast<std::int32_t>(slot.i));
        Put(isave, slot.f);
        isave->WriteWString(slot.s.c_str());
        Put(isave, static_cast<std::uint8_t>(slot.control ? 1 : 0));
        if (slot.control) {
            Put(isave, slot.control->Constant());
            Put(isave, static_cast<std::uint32_t>(slot.control->NumKeys()));
            for (const Control::Key& key : slot.control->Keys()) {
                Put(isave, static_cast<std::int32_t>(key.time));
                Put(isave, key.value);
            }
        }
        // Null entries are saved as -1; others are saved as their scene node index from ISave.
        Put(isave, static_cast<std::uint32_t>(slot.nodes.Count()));
        for (int k = 0; k < slot.nodes.Count(); ++k)
            Put(isave,
                static_cast<std::int32_t>(slot.nodes[k] ? isave->GetNodeIndex(slot.nodes[k]) : -1));
        isave->EndChunk();
    }
    return IO_OK;
}

// IO_END from OpenChunk is the normal end; any other stop, or a failed slot or close, makes the
// load an error.
IOResult IParamBlock2::Load(ILoad* iload) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        if (iload->CurChunkID() == kSlotChunk && !LoadSlot(iload))
            return IO_ERROR;
        if (iload->CloseChunk() != IO_OK)
            return IO_ERROR;
    }
    return res == IO_END ? IO_OK : IO_ERROR;
}

// One parameter's chunk. A parameter this descriptor does not have is skipped; one whose type
// differs is an error.
bool IParamBlock2::LoadSlot(ILoad* iload) {
    // Fields are read in Save's order. For an unknown id only the id and type are read, and the
    // rest of the chunk is left for CloseChunk to skip.
    std::int16_t id = 0;
    std::uint8_t type = 0;
    if (!Get(iload, id) || !Get(iload, type))
        return false;
    const ParamDef* def = nullptr;
    Slot* slot = Find(id, &def);
    if (!slot)
        return true;
    if (type != def->type)
        return false;
    std::int32_t i = 0;
    float f = 0.0f;
    std::wstring s;
    std::uint8_t hasControl = 0;
    if (!Get(iload, i) || !Get(iload, f) || iload->ReadWString(s) != IO_OK ||
        !Get(iload, hasControl))
        return false;
    // The slot changes only once every fixed field has been read.
    slot->i = i;
    slot->f = f;
    slot->s = std::move(s);
    if (hasControl) {
        double constant = 0.0;
        std::uint32_t keys = 0;
        // A saved controller on a parameter that has none here is an error. A slot whose flag is 0
        // keeps its current controller untouched.
        if (!slot->control || !Get(iload, constant) || !Get(iload, keys))
            return false;
        // The old keys are cleared so that the loaded keys replace them rather than mix with them.
        slot->control->DeleteKeys();
        slot->control->SetConstant(constant);
        for (std::uint32_t k = 0; k < keys; ++k) {
            std::int32_t t = 0;
            double v = 0.0;
            if (!Get(iload, t) || !Get(iload, v))
                return false;
            slot->control->SetKey(t, v);
        }
    }
    // The loaded entries are appended after whatever the table already holds, such as the
    // constructor's initial entries.
    std::uint32_t count = 0;
    if (!Get(iload, count))
        return false;
    for (std::uint32_t k = 0; k < count; ++k) {
        std::int32_t index = -1;
        if (!Get(iload, index))
            return false;
        // A negative index is a null entry. An index ILoad cannot resolve fails the load. Non-null
        // nodes get the block as a dependent, as Append does, but without Notify.
        INode* node = index < 0 ? nullptr : iload->GetNode(index);
        if (index >= 0 && !node)
            return false;
        slot->nodes.Append(node);
        if (node)
            node->AddDependent(this);
    }
    return true;
}
