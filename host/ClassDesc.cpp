// Class descriptors: parameter blocks built from the registered descriptors, and the rollouts
// of an object being edited.
#include "ClassDesc.h"

#include <algorithm>

#include "Dialog.h"
#include "ParamBlock.h"
#include "ParamBlockDesc.h"

ClassDesc2::~ClassDesc2() = default;

void ClassDesc2::AddParamBlockDesc(ParamBlockDesc2* desc) {
    // Null and already-registered descriptors are ignored, so a second registration neither calls
    // SetClassDesc again nor adds a duplicate entry.
    if (!desc || std::find(descs_.begin(), descs_.end(), desc) != descs_.end())
        return;
    desc->SetClassDesc(this);
    descs_.push_back(desc);
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDesc(int i) const {
    // An index out of range gives null rather than reading past the vector.
    return i >= 0 && i < NumParamBlockDescs() ? descs_[static_cast<size_t>(i)] : nullptr;
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDescByID(BlockID id) const {
    // When several descriptors share an id, the first one registered is returned.
    for (ParamBlockDesc2* desc : descs_)
        if (desc->ID() == id)
            return desc;
    return nullptr;
}

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
    for (ParamBlockDesc2* desc : descs_) {
        // Only descriptors that ask for automatic construction get a block; the others are left to
        // the owner.
        if (!desc->AutoConstruct())
            continue;
        auto* block = new IParamBlock2(*desc);
        owner->ReplaceReference(desc->RefNo(), block);
        // An owner that does not take it leaves it to nobody.
        block->MaybeAutoDelete();
    }
}

// The command panel's rollouts, one under the other at its right edge.
namespace {
// Rollouts sit at x 1600 from y 80 down, with 4 pixels between them.
constexpr int kPanelLeft = 1600;
constexpr int kPanelTop = 80;
constexpr int kRolloutGap = 4;
}  // namespace

void ClassDesc2::BeginEditParams(IObjParam*, ReferenceMaker* obj, ULONG, Animatable*) {
    // New rollouts go below any already open. For example, an open rollout whose bottom is 300
    // puts the next top at 304.
    int top = kPanelTop;
    for (const OpenMap& open : maps_) {
        RECT r{};
        if (GetWindowRect(open.map->GetHWnd(), &r))
            top = std::max(top, static_cast<int>(r.bottom) + kRolloutGap);
    }
    for (ParamBlockDesc2* desc : descs_) {
        if (!desc->AutoUI())
            continue;
        // The cast gives null when the reference is not a parameter block, and that null is passed
        // on to the map.
        auto* block = dynamic_cast<IParamBlock2*>(obj->GetReference(desc->RefNo()));
        for (const RolloutDef& rollout : desc->Rollouts()) {
            // A rollout already open for this descriptor and map id is skipped, so a repeated
            // BeginEditParams opens no duplicates.
            if (GetParamMap(desc, rollout.mapId))
                continue;
            // The map is stored before its window opens, so GetParamMap already finds it while the
            // window is being built.
            maps_.push_back({desc, std::make_unique<IParamMap2>(block, rollout.mapId)});
            const int height = maps_.back().map->OpenWindow(HInstance(), rollout.dialogTemplate,
                                                            rollout.title, kPanelLeft, top);
            // A height of zero or less, as for a rollout without a template, does not move the
            // following rollouts down.
            if (height > 0)
                top += height + kRolloutGap;
        }
    }
}

void ClassDesc2::EndEditParams(IObjParam*, ReferenceMaker*, ULONG, Animatable*) {
    // Each procedure hears WM_DESTROY before its window closes and it is deleted.
    std::vector<OpenMap> closing = std::move(maps_);
    // A moved-from vector is valid but its contents are unspecified; clearing it guarantees
    // GetParamMap finds nothing while the windows close.
    maps_.clear();
    // The maps themselves are deleted only when `closing` goes out of scope, after every window
    // has closed.
    for (OpenMap& open : closing)
        open.map->CloseWindow();
}

IParamMap2* ClassDesc2::GetParamMap(ParamBlockDesc2* desc, MapID id) const {
    for (const OpenMap& open : maps_)
        if (open.desc == desc && open.map->GetMapID() == id)
            return open.map.get();
    return nullptr;
}

BaseInterface* ClassDesc2::GetInterfaceAt(int i) const {
    // Uses the same bounds rule as GetParamBlockDesc: an index out of range gives null.
    return i >= 0 && i < NumInterfaces() ? interfaces_[static_cast<size_t>(i)] : nullptr;
}

BaseInterface* ClassDesc2::GetInterface(Interface_ID id) const {
    for (BaseInterface* fp : interfaces_)
        if (fp->GetID() == id)
            return fp;
    return nullptr;
}
