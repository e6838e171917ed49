// Parameter block descriptor: lookup by id.
#include "ParamBlockDesc.h"

#include "ClassDesc.h"

ParamBlockDesc2::ParamBlockDesc2(const wchar_t* name, BlockID id, int localNameId,
                                 std::vector<RolloutDef> rollouts, std::vector<ParamDef> params)
    : name_(name),
      id_(id),
      localNameId_(localNameId),
      rollouts_(std::move(rollouts)),
      params_(std::move(params)) {
    for (int i = 0; i < Count(); ++i) {
        const ParamID pid = params_[i].id;
        // Tables are static and checked by their tests; a negative or repeated id is left
        // unreachable rather than raised out of start-up.
        if (pid < 0)
            continue;
        if (static_cast<size_t>(pid) >= indexById_.size())
            indexById_.resize(static_cast<size_t>(pid) + 1, -1);
        if (indexById_[pid] == -1)
            indexById_[pid] = i;
    }
}

int ParamBlockDesc2::IDtoIndex(ParamID id) const {
    if (id < 0 || static_cast<size_t>(id) >= indexById_.size())
        return -1;
    return indexById_[id];
}

const ParamDef* ParamBlockDesc2::GetParamDefByID(ParamID id) const {
    const int index = IDtoIndex(id);
    return index < 0 ? nullptr : &params_[index];
}

void ParamBlockDesc2::InvalidateUI() {
    ++uiInvalidations_;
    ShowAllInOpenMaps(this);
}
