// Class descriptors: parameter blocks built from the registered descriptors, and the rollouts
// of an object being edited.
#include "ClassDesc.h"

#include <algorithm>

#include "ParamBlock.h"
#include "ParamBlockDesc.h"

IParamMap2::~IParamMap2() {
    if (proc_)
        proc_->DeleteThis();
}

void IParamMap2::SetUserDlgProc(ParamMap2UserDlgProc* proc) {
    if (proc_ && proc_ != proc)
        proc_->DeleteThis();
    proc_ = proc;
}

ClassDesc2::~ClassDesc2() = default;

void ClassDesc2::AddParamBlockDesc(ParamBlockDesc2* desc) {
    if (!desc || std::find(descs_.begin(), descs_.end(), desc) != descs_.end())
        return;
    desc->SetClassDesc(this);
    descs_.push_back(desc);
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDesc(int i) const {
    return i >= 0 && i < NumParamBlockDescs() ? descs_[static_cast<size_t>(i)] : nullptr;
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDescByID(BlockID id) const {
    for (ParamBlockDesc2* desc : descs_)
        if (desc->ID() == id)
            return desc;
    return nullptr;
}

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
    for (ParamBlockDesc2* desc : descs_) {
        if (!desc->AutoConstruct())
            continue;
        auto* block = new IParamBlock2(*desc);
        owner->ReplaceReference(desc->RefNo(), block);
        // An owner that does not take it leaves it to nobody.
        block->MaybeAutoDelete();
    }
}

void ClassDesc2::BeginEditParams(IObjParam*, ReferenceMaker* obj, ULONG, Animatable*) {
    for (ParamBlockDesc2* desc : descs_) {
        if (!desc->AutoUI())
            continue;
        auto* block = dynamic_cast<IParamBlock2*>(obj->GetReference(desc->RefNo()));
        for (const RolloutDef& rollout : desc->Rollouts()) {
            if (!GetParamMap(desc, rollout.mapId))
                maps_.push_back({desc, std::make_unique<IParamMap2>(block, rollout.mapId)});
        }
    }
}

void ClassDesc2::EndEditParams(IObjParam*, ReferenceMaker*, ULONG, Animatable*) {
    maps_.clear();
}

IParamMap2* ClassDesc2::GetParamMap(ParamBlockDesc2* desc, MapID id) const {
    for (const OpenMap& open : maps_)
        if (open.desc == desc && open.map->GetMapID() == id)
            return open.map.get();
    return nullptr;
}

BaseInterface* ClassDesc2::GetInterfaceAt(int i) const {
    return i >= 0 && i < NumInterfaces() ? interfaces_[static_cast<size_t>(i)] : nullptr;
}

BaseInterface* ClassDesc2::GetInterface(Interface_ID id) const {
    for (BaseInterface* fp : interfaces_)
        if (fp->GetID() == id)
            return fp;
    return nullptr;
}
