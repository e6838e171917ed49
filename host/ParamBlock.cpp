// Parameter block: the per-object store behind a descriptor.
#include "ParamBlock.h"

#include <cmath>

namespace {

bool IsIntLike(ParamType2 type) {
    return type == TYPE_INT || type == TYPE_BOOL || type == TYPE_TIMEVALUE;
}

// Animated int-like values fall between whole numbers on sloped keys; take the nearest,
// kept inside the 32-bit range.
int RoundToInt(double v) {
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (!(v < 2147483647.0))
        return INT32_MAX;
    return static_cast<int>(std::lround(v));
}

}  // namespace

IParamBlock2::IParamBlock2(const ParamBlockDesc2& desc, ParamBlockOwner* owner)
    : desc_(desc), owner_(owner), slots_(static_cast<size_t>(desc.Count())) {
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
        if (def.Animatable())
            slot.control = std::make_unique<Control>(def.type == TYPE_FLOAT ? slot.f : slot.i);
    }
}

IParamBlock2::~IParamBlock2() = default;

std::unique_ptr<IParamBlock2> IParamBlock2::Clone(ParamBlockOwner* owner) const {
    auto copy = std::make_unique<IParamBlock2>(desc_, owner);
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Slot& from = slots_[i];
        Slot& to = copy->slots_[i];
        to.i = from.i;
        to.f = from.f;
        to.s = from.s;
        to.nodes = from.nodes;
        if (from.control)
            to.control = std::make_unique<Control>(*from.control);
    }
    return copy;
}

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

const wchar_t* IParamBlock2::GetStr(ParamID id, TimeValue) const {
    const ParamDef* def = nullptr;
    const Slot* slot = Find(id, &def);
    if (!slot || def->type != TYPE_STRING)
        return L"";
    return slot->s.c_str();
}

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

BOOL IParamBlock2::SetValue(ParamID id, TimeValue, const wchar_t* value) {
    const ParamDef* def = nullptr;
    Slot* slot = Find(id, &def);
    if (!slot || def->type != TYPE_STRING)
        return FALSE;
    slot->s = value ? value : L"";
    Notify(id);
    return TRUE;
}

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

int IParamBlock2::Append(ParamID id, INode* node) {
    const ParamDef* def = nullptr;
    Slot* slot = Find(id, &def);
    if (!slot || !def->IsTable())
        return -1;
    const int index = slot->nodes.Append(node);
    Notify(id);
    return index;
}

int IParamBlock2::Delete(ParamID id, int start, int num) {
    const ParamDef* def = nullptr;
    Slot* slot = Find(id, &def);
    if (!slot || !def->IsTable())
        return 0;
    const int before = slot->nodes.Count();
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
    lastNotifyId_ = id;
    ++notifyDepth_;
    if (owner_)
        owner_->ParamBlockChanged(this, id);
    --notifyDepth_;
    if (notifyDepth_ > 0)
        lastNotifyId_ = outer;
}
