// The host's reference model: dependents, change notification, deletion and cloning.
#include "Reference.h"

#include <algorithm>

namespace {

void EraseOne(std::vector<ReferenceTarget*>& v, ReferenceTarget* t) {
    auto it = std::find(v.begin(), v.end(), t);
    if (it != v.end())
        v.erase(it);
}

}  // namespace

// Sets A_DEPENDENCY_TEST on the dependents of `target` and, with propagation, on theirs; each
// target is passed once, as references may form loops.
void ReferenceTarget::MarkDependents(ReferenceTarget& target, BOOL propagate,
                                     std::vector<ReferenceTarget*>& visited) {
    for (ReferenceMaker* maker : target.dependents_) {
        maker->SetAFlag(A_DEPENDENCY_TEST);
        if (!propagate || !maker->IsRefTarget())
            continue;
        auto* next = static_cast<ReferenceTarget*>(maker);
        if (std::find(visited.begin(), visited.end(), next) != visited.end())
            continue;
        visited.push_back(next);
        MarkDependents(*next, propagate, visited);
    }
}

// --- ReferenceMaker ---

ReferenceMaker::~ReferenceMaker() {
    // Whatever is still held: let go, and let targets nobody else holds go too.
    while (!held_.empty()) {
        ReferenceTarget* target = held_.back();
        target->RemoveDependent(this);
        target->MaybeAutoDelete();
    }
}

RefResult ReferenceMaker::ReplaceReference(int which, RefTargetHandle target) {
    if (which < 0 || which >= NumRefs())
        return REF_FAIL;
    ReferenceTarget* old = GetReference(which);
    if (old == target)
        return REF_SUCCEED;
    if (old)
        old->RemoveDependent(this);
    SetReference(which, target);
    // A maker may refuse a target of the wrong kind: it then holds nothing there.
    if (target && GetReference(which) == target)
        target->AddDependent(this);
    if (old)
        old->MaybeAutoDelete();
    return REF_SUCCEED;
}

void ReferenceMaker::DeleteAllRefs() {
    for (int i = 0; i < NumRefs(); ++i) {
        if (GetReference(i))
            ReplaceReference(i, nullptr);
    }
}

IOResult ReferenceMaker::Save(ISave*) {
    return 0;
}

IOResult ReferenceMaker::Load(ILoad*) {
    return 0;
}

void ReferenceMaker::TargetDeleted(ReferenceTarget* target) {
    for (int i = 0; i < NumRefs(); ++i) {
        if (GetReference(i) == target)
            SetReference(i, nullptr);
    }
    PartID all = PART_ALL;
    NotifyRefChanged(FOREVER, target, all, REFMSG_TARGET_DELETED, TRUE);
}

// --- ReferenceTarget ---

ReferenceTarget::~ReferenceTarget() {
    // Deleted directly rather than through DeleteMe: the dependents still forget it.
    deleting_ = true;
    while (!dependents_.empty()) {
        ReferenceMaker* maker = dependents_.back();
        RemoveDependent(maker);
        maker->TargetDeleted(this);
    }
}

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID partId,
                                            RefMessage message, BOOL propagate) {
    if (message == REFMSG_TEST_DEPENDENCY) {
        std::vector<ReferenceTarget*> visited{this};
        MarkDependents(*this, propagate, visited);
        return REF_SUCCEED;
    }
    // A dependent may let go of this target while it is told: work on a copy.
    const std::vector<ReferenceMaker*> deps = dependents_;
    for (ReferenceMaker* maker : deps) {
        if (std::find(dependents_.begin(), dependents_.end(), maker) == dependents_.end())
            continue;
        PartID part = partId;
        maker->NotifyRefChanged(changeInt, this, part, message, propagate);
    }
    return REF_SUCCEED;
}

int ReferenceTarget::DoEnumDependents(DependentEnumProc* dep) {
    const std::vector<ReferenceMaker*> deps = dependents_;
    for (ReferenceMaker* maker : deps) {
        if (dep->proc(maker) == DependentEnumProc::DEP_ENUM_HALT)
            return 1;
    }
    return 0;
}

RefTargetHandle ReferenceTarget::Clone(RemapDir&) {
    return nullptr;
}

void ReferenceTarget::DeleteMe() {
    if (deleting_)
        return;
    deleting_ = true;
    while (!dependents_.empty()) {
        ReferenceMaker* maker = dependents_.back();
        RemoveDependent(maker);
        maker->TargetDeleted(this);
    }
    DeleteAllRefs();
    DeleteThis();
}

void ReferenceTarget::MaybeAutoDelete() {
    if (dependents_.empty() && AutoDelete() && !deleting_)
        DeleteMe();
}

void ReferenceTarget::AddDependent(ReferenceMaker* maker) {
    dependents_.push_back(maker);
    maker->held_.push_back(this);
}

void ReferenceTarget::RemoveDependent(ReferenceMaker* maker) {
    auto it = std::find(dependents_.begin(), dependents_.end(), maker);
    if (it == dependents_.end())
        return;
    dependents_.erase(it);
    EraseOne(maker->held_, this);
}

// --- RemapDir ---

RefTargetHandle RemapDir::CloneRef(RefTargetHandle target) {
    if (!target)
        return nullptr;
    if (RefTargetHandle done = FindMapping(target))
        return done;
    RefTargetHandle copy = target->Clone(*this);
    clones_[target] = copy;
    return copy;
}

RefTargetHandle RemapDir::FindMapping(RefTargetHandle from) const {
    auto it = clones_.find(from);
    return it == clones_.end() ? nullptr : it->second;
}
