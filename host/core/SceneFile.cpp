// The scene file: the host's nodes and every reference target they reach, written and read
// back all or nothing.
//
// File: the 8 bytes "QSSCENE\0", a 32-bit version, then chunks (16-bit id, 32-bit payload
// length, payload). A chunk holds either bytes or further chunks, never both:
//   NODES   { NODE: name, selected, frozen, node and offset transforms, object target index }
//   TARGETS { TARGET { HEADER: super class, class id [, owner class and block id for a
//                      parameter block]; DATA: the target's own chunks; REFS: its references
//                      as target indices, -1 for none } }
// Numbers are little-endian; texts are a 32-bit byte count and UTF-8.
#include "host/core/SceneFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/ClassDesc.h"
#include "host/INode.h"
#include "host/Object.h"
#include "host/ParamBlock.h"
#include "host/ParamBlockDesc.h"
#include "host/SaveLoad.h"
#include "host/TextConvert.h"

namespace hostcore {
namespace {

constexpr char kMagic[8] = {'Q', 'S', 'S', 'C', 'E', 'N', 'E', '\0'};
constexpr std::uint32_t kVersion = 1;
constexpr USHORT kNodesChunk = 0x0100;
constexpr USHORT kNodeChunk = 0x0110;
constexpr USHORT kTargetsChunk = 0x0200;
constexpr USHORT kTargetChunk = 0x0210;
constexpr USHORT kHeaderChunk = 0x0211;
constexpr USHORT kDataChunk = 0x0220;
constexpr USHORT kRefsChunk = 0x0230;
// A chunk header is the 2-byte id plus the 4-byte payload length.
constexpr size_t kChunkHeader = 6;

// --- writing ---

class SceneWriter final : public ISave {
public:
    explicit SceneWriter(const std::vector<INode*>& nodes) : nodes_(nodes) {}

    // Each chunk is written as its id and a zero placeholder for the length, with the
    // placeholder's offset pushed on open_. EndChunk pops it and patches in the real length, so
    // chunks nest in stack order.
    void BeginChunk(USHORT id) override {
        Put(id);
        open_.push_back(bytes_.size());
        Put(std::uint32_t{0});
    }
    void EndChunk() override {
        const size_t at = open_.back();
        open_.pop_back();
        // The length counts the bytes after the 4-byte field. For example, a placeholder at offset
        // 10 with 30 bytes written gives 30 − 10 − 4 = 16.
        const auto length = static_cast<std::uint32_t>(bytes_.size() - at - 4);
        std::memcpy(bytes_.data() + at, &length, 4);
    }
    // Writing always succeeds; the bytes are appended to the buffer.
    IOResult Write(const void* buf, ULONG nbytes, ULONG* nwrit) override {
        const auto* p = static_cast<const std::uint8_t*>(buf);
        bytes_.insert(bytes_.end(), p, p + nbytes);
        if (nwrit)
            *nwrit = nbytes;
        return IO_OK;
    }
    IOResult WriteWString(const wchar_t* str) override {
        // A null string is written as an empty one. The stored count is of UTF-8 bytes, not
        // characters.
        const std::string utf8 = WideToUtf8(str ? str : L"");
        Put(static_cast<std::uint32_t>(utf8.size()));
        return Write(utf8.data(), static_cast<ULONG>(utf8.size()), nullptr);
    }
    int GetNodeIndex(INode* node) override {
        // The index is the node's position in the list being saved, and the reader builds nodes in
        // the same order, so GetNode on load finds the same node. A node not being saved gives -1.
        auto it = std::find(nodes_.begin(), nodes_.end(), node);
        return it == nodes_.end() ? -1 : static_cast<int>(it - nodes_.begin());
    }

    template <class T>
    void Put(const T& v) {
        // The value's bytes are copied as they lie in memory, with sizeof v of them.
        Write(&v, sizeof v, nullptr);
    }
    void PutMatrix(const Matrix3& m) {
        // Each matrix is written as its four rows, each x, y, z; GetMatrix reads them back in this
        // order.
        for (int r = 0; r < 4; ++r) {
            const Point3 p = m.GetRow(r);
            Put(p.x);
            Put(p.y);
            Put(p.z);
        }
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    const std::vector<INode*>& nodes_;
    std::vector<std::uint8_t> bytes_;
    std::vector<size_t> open_;
};

// Every target the nodes reach through references, each once, in the order first reached.
void CollectTargets(ReferenceTarget* t, std::vector<ReferenceTarget*>& out) {
    // The walk stops at null or at a target already collected, so shared targets appear once and
    // reference cycles end. The order is depth-first, in order of first reach.
    if (!t || std::find(out.begin(), out.end(), t) != out.end())
        return;
    out.push_back(t);
    for (int i = 0; i < t->NumRefs(); ++i)
        CollectTargets(t->GetReference(i), out);
}

int IndexOf(const std::vector<ReferenceTarget*>& v, ReferenceTarget* t) {
    auto it = std::find(v.begin(), v.end(), t);
    // Both null and a target not collected give -1.
    return t && it != v.end() ? static_cast<int>(it - v.begin()) : -1;
}

void WriteTargetHeader(SceneWriter& w, ReferenceTarget* t) {
    w.BeginChunk(kHeaderChunk);
    w.Put(static_cast<std::uint32_t>(t->SuperClassID()));
    w.Put(static_cast<std::uint32_t>(t->ClassID().PartA()));
    w.Put(static_cast<std::uint32_t>(t->ClassID().PartB()));
    // A parameter block also records its owner class and block id, because reading rebuilds it
    // from that class's descriptor. With no owner class, zeros are written.
    if (auto* block = dynamic_cast<IParamBlock2*>(t)) {
        ClassDesc2* cd = block->GetDesc().GetClassDesc();
        w.Put(static_cast<std::uint32_t>(cd ? cd->SuperClassID() : 0));
        w.Put(static_cast<std::uint32_t>(cd ? cd->ClassID().PartA() : 0));
        w.Put(static_cast<std::uint32_t>(cd ? cd->ClassID().PartB() : 0));
        w.Put(static_cast<std::int16_t>(block->ID()));
    }
    w.EndChunk();
}

// --- reading ---

// Keeps every target read alive until the scene holds what it needs of them.
class TargetHolder final : public ReferenceMaker {
public:
    // Targets still held when the holder dies are let go, as Release does.
    ~TargetHolder() override { Release(); }
    void Hold(ReferenceTarget* t) {
        // The slot is added before ReplaceReference so that SetReference, called with that index,
        // finds it in range.
        held_.push_back(nullptr);
        ReplaceReference(static_cast<int>(held_.size()) - 1, t);
    }
    // Lets go of every target; those nothing else references delete themselves.
    void Release() {
        DeleteAllRefs();
        held_.clear();
    }
    int NumRefs() override { return static_cast<int>(held_.size()); }
    RefTargetHandle GetReference(int i) override { return held_[static_cast<size_t>(i)]; }
    // The holder ignores every notification from what it holds.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }

protected:
    void SetReference(int i, RefTargetHandle t) override { held_[static_cast<size_t>(i)] = t; }

private:
    std::vector<RefTargetHandle> held_;
};

// The node stays owned here until TakeNodes hands it out. object is an index into the targets
// read, or -1 for none.
struct PendingNode {
    std::unique_ptr<INode> node;
    std::int32_t object = -1;
};

class SceneReader final : public ILoad {
public:
    SceneReader(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}

    IOResult OpenChunk() override {
        // LevelEnd is the end of the innermost open chunk, or of the data when none is open.
        // Landing exactly on it means IO_END; fewer than 6 bytes left is an error.
        const size_t end = LevelEnd();
        if (pos_ == end)
            return IO_END;
        if (end - pos_ < kChunkHeader)
            return IO_ERROR;
        USHORT id = 0;
        std::uint32_t length = 0;
        std::memcpy(&id, data_ + pos_, 2);
        std::memcpy(&length, data_ + pos_ + 2, 4);
        // The length is checked against the space left rather than by adding to pos_, so a huge
        // length cannot wrap the sum.
        if (length > end - pos_ - kChunkHeader)
            return IO_ERROR;
        pos_ += kChunkHeader;
        // The chunk's end is recorded, so every read inside it is bounded by that end.
        chunks_.push_back({id, pos_ + length});
        return IO_OK;
    }
    USHORT CurChunkID() override { return chunks_.empty() ? 0 : chunks_.back().id; }
    IOResult CloseChunk() override {
        if (chunks_.empty())
            return IO_ERROR;
        // Closing jumps straight to the chunk's end, which skips any payload left unread, such as
        // unknown chunks or extra bytes.
        pos_ = chunks_.back().end;
        chunks_.pop_back();
        return IO_OK;
    }
    IOResult Read(void* buf, ULONG nbytes, ULONG* nread) override {
        if (nread)
            *nread = 0;
        // A read never crosses the current chunk's end, and it is all or nothing: on failure
        // neither pos_ nor buf is touched.
        if (LevelEnd() - pos_ < nbytes)
            return IO_ERROR;
        std::memcpy(buf, data_ + pos_, nbytes);
        pos_ += nbytes;
        if (nread)
            *nread = nbytes;
        return IO_OK;
    }
    IOResult ReadWString(std::wstring& str) override {
        std::uint32_t length = 0;
        // The byte count is checked against the current chunk before the text is viewed.
        if (!Get(length) || LevelEnd() - pos_ < length)
            return IO_ERROR;
        const std::string_view utf8(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length;
        return Utf8ToWide(utf8, str) ? IO_OK : IO_ERROR;
    }
    INode* GetNode(int index) override {
        // Only nodes read so far can be found, by their position in the file; an out-of-range
        // index gives null.
        if (index < 0 || static_cast<size_t>(index) >= nodes.size())
            return nullptr;
        return nodes[static_cast<size_t>(index)].node.get();
    }
    // Registered callbacks are only stored here; they run later, in Finish.
    void RegisterPostLoadCallback(PostLoadCallback* cb) override { callbacks.push_back(cb); }

    template <class T>
    bool Get(T& v) {
        return Read(&v, sizeof v, nullptr) == IO_OK;
    }
    bool GetMatrix(Matrix3& m) {
        for (int r = 0; r < 4; ++r) {
            Point3 p;
            if (!Get(p.x) || !Get(p.y) || !Get(p.z))
                return false;
            m.SetRow(r, p);
        }
        return true;
    }
    // Whether the magic and version are right; moves past them.
    bool ReadPreamble() {
        std::uint32_t version = 0;
        // The data must hold at least the magic and a 4-byte version.
        if (size_ < sizeof kMagic + 4 || std::memcmp(data_, kMagic, sizeof kMagic) != 0)
            return false;
        pos_ = sizeof kMagic;
        // Any version other than kVersion is rejected.
        return Get(version) && version == kVersion;
    }

    std::vector<PendingNode> nodes;
    std::vector<PostLoadCallback*> callbacks;

private:
    struct Open {
        USHORT id;
        size_t end;
    };
    size_t LevelEnd() const { return chunks_.empty() ? size_ : chunks_.back().end; }

    const std::uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    std::vector<Open> chunks_;
};

// Reads a scene's nodes and targets into `reader` and `targets`. Returns an empty text on
// success, else what was wrong.
class SceneParse {
public:
    SceneParse(const SceneClassLookup& findClass, SceneReader& r, TargetHolder& holder)
        : findClass_(findClass), r_(r), holder_(holder) {}

    std::wstring Run() {
        // Top-level chunks with other ids are skipped. NODES and TARGETS may come in either order,
        // or more than once, since each only appends. References and objects are resolved only
        // after every chunk is read, so indices may point forward.
        if (!r_.ReadPreamble())
            return L"not a scene file";
        IOResult res;
        while ((res = r_.OpenChunk()) == IO_OK) {
            std::wstring error;
            if (r_.CurChunkID() == kNodesChunk)
                error = ReadNodes();
            else if (r_.CurChunkID() == kTargetsChunk)
                error = ReadTargets();
            if (!error.empty())
                return error;
            r_.CloseChunk();
        }
        // Anything but a clean end is reported as a broken chunk, for example 3 stray bytes left
        // after the last chunk.
        if (res != IO_END)
            return L"broken chunk";
        if (std::wstring error = ResolveReferences(); !error.empty())
            return error;
        return AttachObjects();
    }

    std::vector<ReferenceTarget*> targets;

private:
    std::wstring ReadNodes() {
        IOResult res;
        while ((res = r_.OpenChunk()) == IO_OK) {
            // Other chunks inside NODES are skipped by CloseChunk.
            if (r_.CurChunkID() == kNodeChunk) {
                PendingNode p;
                p.node = std::make_unique<INode>();
                std::wstring name;
                std::uint8_t selected = 0;
                std::uint8_t frozen = 0;
                Matrix3 tm;
                Matrix3 offset;
                // The fields must be read in exactly the order WriteSceneFile writes them.
                if (r_.ReadWString(name) != IO_OK || !r_.Get(selected) || !r_.Get(frozen) ||
                    !r_.GetMatrix(tm) || !r_.GetMatrix(offset) || !r_.Get(p.object))
                    return L"a node's record is cut short";
                p.node->SetName(name.c_str());
                p.node->SetSelected(selected != 0);
                p.node->SetFrozen(frozen != 0);
                p.node->SetNodeTM(0, tm);
                p.node->SetObjOffsetTM(offset);
                r_.nodes.push_back(std::move(p));
            }
            r_.CloseChunk();
        }
        return res == IO_END ? L"" : L"broken node chunk";
    }

    std::wstring ReadTargets() {
        IOResult res;
        while ((res = r_.OpenChunk()) == IO_OK) {
            if (r_.CurChunkID() == kTargetChunk) {
                if (std::wstring error = ReadTarget(); !error.empty())
                    return error;
            }
            r_.CloseChunk();
        }
        return res == IO_END ? L"" : L"broken target chunk";
    }

    std::wstring ReadTarget() {
        ReferenceTarget* target = nullptr;
        std::vector<std::int32_t> refs;
        IOResult res;
        while ((res = r_.OpenChunk()) == IO_OK) {
            const USHORT id = r_.CurChunkID();
            std::wstring error;
            // A second HEADER is skipped. DATA is loaded only once a header has created the
            // target, so DATA that comes first is skipped. REFS is read whenever it appears, and a
            // later REFS chunk adds to the same list.
            if (id == kHeaderChunk && !target)
                error = CreateTarget(target);
            else if (id == kDataChunk && target && target->Load(&r_) != IO_OK)
                error = L"an object's data could not be read";
            else if (id == kRefsChunk)
                error = ReadRefs(refs);
            if (!error.empty())
                return error;
            r_.CloseChunk();
        }
        if (res != IO_END)
            return L"broken target chunk";
        // refs_ grows together with targets, so refs_[i] holds the references of targets[i].
        if (!target)
            return L"an object without a class";
        targets.push_back(target);
        refs_.push_back(std::move(refs));
        return L"";
    }

    std::wstring CreateTarget(ReferenceTarget*& target) {
        std::uint32_t super = 0, a = 0, b = 0;
        if (!r_.Get(super) || !r_.Get(a) || !r_.Get(b))
            return L"an object's header is cut short";
        // A parameter block is not found by its own class id; its header carries the owner class
        // and block id instead.
        if (super == PARAMETER_BLOCK2_CLASS_ID)
            return CreateBlock(target);
        ClassDesc2* cd = findClass_(super, Class_ID(a, b));
        if (!cd)
            return L"an object of an unknown class";
        // A created class that is not a ReferenceTarget is deleted straight away and reported as
        // unknown.
        auto* anim = static_cast<Animatable*>(cd->Create(TRUE));
        target = dynamic_cast<ReferenceTarget*>(anim);
        if (!target) {
            if (anim)
                anim->DeleteThis();
            return L"an object of an unknown class";
        }
        // The target is held at once, so that if the parse fails later, releasing the holder lets
        // it go.
        holder_.Hold(target);
        return L"";
    }

    std::wstring CreateBlock(ReferenceTarget*& target) {
        std::uint32_t super = 0, a = 0, b = 0;
        std::int16_t blockId = 0;
        if (!r_.Get(super) || !r_.Get(a) || !r_.Get(b) || !r_.Get(blockId))
            return L"a parameter block's header is cut short";
        ClassDesc2* cd = findClass_(super, Class_ID(a, b));
        ParamBlockDesc2* desc = cd ? cd->GetParamBlockDescByID(blockId) : nullptr;
        if (!desc)
            return L"a parameter block of an unknown class";
        target = new IParamBlock2(*desc);
        holder_.Hold(target);
        return L"";
    }

    std::wstring ReadRefs(std::vector<std::int32_t>& refs) {
        std::uint32_t count = 0;
        if (!r_.Get(count))
            return L"a reference list is cut short";
        // The loop count comes from the file, but every entry is bounds-checked by Read, so an
        // inflated count fails as cut short once the chunk's bytes run out.
        for (std::uint32_t i = 0; i < count; ++i) {
            std::int32_t index = -1;
            if (!r_.Get(index))
                return L"a reference list is cut short";
            refs.push_back(index);
        }
        return L"";
    }

    // Each reference must name another target that the maker accepts.
    std::wstring ResolveReferences() {
        for (size_t t = 0; t < targets.size(); ++t) {
            ReferenceTarget* maker = targets[t];
            const std::vector<std::int32_t>& refs = refs_[t];
            // A maker may list fewer references than its class has; the rest keep what the maker
            // already holds. A list longer than its class allows is rejected.
            if (refs.size() > static_cast<size_t>(maker->NumRefs()))
                return L"an object has more references than its class";
            for (size_t i = 0; i < refs.size(); ++i) {
                const std::int32_t index = refs[i];
                if (index < 0)
                    continue;
                // An index past the targets read, or one that names the maker itself, is rejected.
                if (static_cast<size_t>(index) >= targets.size() || static_cast<size_t>(index) == t)
                    return L"a reference to an object the scene does not hold";
                ReferenceTarget* to = targets[static_cast<size_t>(index)];
                maker->ReplaceReference(static_cast<int>(i), to);
                // The maker can decline a reference. Reading it back after ReplaceReference is how
                // a target of the wrong kind is caught.
                if (maker->GetReference(static_cast<int>(i)) != to)
                    return L"a reference to an object of the wrong kind";
            }
        }
        return L"";
    }

    std::wstring AttachObjects() {
        for (PendingNode& p : r_.nodes) {
            if (p.object < 0)
                continue;
            // The index must name a target that was read and that is an Object. A node with -1
            // keeps no object.
            Object* object = static_cast<size_t>(p.object) < targets.size()
                                 ? dynamic_cast<Object*>(targets[static_cast<size_t>(p.object)])
                                 : nullptr;
            if (!object)
                return L"a node shows an object the scene does not hold";
            p.node->SetObjectRef(object);
        }
        return L"";
    }

    const SceneClassLookup& findClass_;
    SceneReader& r_;
    TargetHolder& holder_;
    std::vector<std::vector<std::int32_t>> refs_;
};

}  // namespace

std::vector<std::uint8_t> WriteSceneFile(const std::vector<INode*>& nodes) {
    SceneWriter w(nodes);
    w.Write(kMagic, sizeof kMagic, nullptr);
    w.Put(kVersion);

    std::vector<ReferenceTarget*> targets;
    // Targets are collected before any node is written, so each node can store the index of its
    // object.
    for (INode* node : nodes)
        CollectTargets(node->GetObjectRef(), targets);

    w.BeginChunk(kNodesChunk);
    for (INode* node : nodes) {
        w.BeginChunk(kNodeChunk);
        w.WriteWString(node->GetName());
        w.Put(static_cast<std::uint8_t>(node->Selected()));
        w.Put(static_cast<std::uint8_t>(node->IsFrozen()));
        w.PutMatrix(node->GetNodeTM());
        w.PutMatrix(node->GetObjOffsetTM());
        // A node with no object writes -1.
        w.Put(static_cast<std::int32_t>(IndexOf(targets, node->GetObjectRef())));
        w.EndChunk();
    }
    w.EndChunk();

    w.BeginChunk(kTargetsChunk);
    for (ReferenceTarget* t : targets) {
        w.BeginChunk(kTargetChunk);
        WriteTargetHeader(w, t);
        w.BeginChunk(kDataChunk);
        t->Save(&w);
        w.EndChunk();
        w.BeginChunk(kRefsChunk);
        // The count is written first, then one index per reference, with -1 for a null slot or a
        // target not collected.
        w.Put(static_cast<std::uint32_t>(t->NumRefs()));
        for (int i = 0; i < t->NumRefs(); ++i)
            w.Put(static_cast<std::int32_t>(IndexOf(targets, t->GetReference(i))));
        w.EndChunk();
        w.EndChunk();
    }
    w.EndChunk();
    return w.Take();
}

struct SceneFileReader::Parts {
    Parts(const std::uint8_t* data, size_t size) : reader(data, size) {}
    // The reader goes first: nodes not taken let their objects go before the holder does.
    TargetHolder holder;
    SceneReader reader;
};

SceneFileReader::SceneFileReader(const std::uint8_t* data, size_t size)
    : parts_(std::make_unique<Parts>(data, size)) {}

SceneFileReader::~SceneFileReader() = default;

std::wstring SceneFileReader::Read(const SceneClassLookup& findClass) {
    SceneParse parse(findClass, parts_->reader, parts_->holder);
    std::wstring error = parse.Run();
    if (!error.empty())
        parts_->reader.nodes.clear();  // before the holder lets the objects go
    return error;
}

std::vector<INode*> SceneFileReader::TakeNodes() {
    std::vector<INode*> nodes;
    // Ownership of each node passes to the caller, and the emptied entries are then dropped.
    for (PendingNode& p : parts_->reader.nodes)
        nodes.push_back(p.node.release());
    parts_->reader.nodes.clear();
    return nodes;
}

void SceneFileReader::Finish() {
    std::vector<PostLoadCallback*>& callbacks = parts_->reader.callbacks;
    // Lower priorities first; callbacks of one priority in the order they registered.
    std::stable_sort(
        callbacks.begin(), callbacks.end(),
        [](PostLoadCallback* a, PostLoadCallback* b) { return a->Priority() < b->Priority(); });
    for (PostLoadCallback* cb : callbacks)
        cb->proc(&parts_->reader);
    // The holder lets go only after every callback has run, so targets that the scene's nodes do
    // not reach delete themselves at the end.
    parts_->holder.Release();
}

}  // namespace hostcore
