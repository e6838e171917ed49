// The Adaptive rollout.
#include "ui/AdaptiveRollout.h"

#include <span>

#include "host/ParamBlock.h"
#include "plugin/ParamIds.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "ui/ResourceIds.h"

namespace {

// The parameters of each group whose controls follow its "Use Selected Setting".
constexpr ParamID kNonSelectedParams[] = {pb_nonselectedAdaptiveType, pb_nonselectedDrawTime,
                                          pb_nonselectedFaces, pb_nonselectedVerts,
                                          pb_nonselectedMax};
constexpr ParamID kPlaybackParams[] = {pb_playbbackAdaptiveType, pb_playbackFaces, pb_playbackVerts,
                                       pb_playbackMax};

// Every control bound to the parameters (radio buttons; spinners with their edit fields).
void EnableBoundControls(HWND rollout, const IParamBlock2& block, std::span<const ParamID> ids,
                         bool enable) {
    for (ParamID id : ids) {
        const ParamDef* def = block.GetDesc().GetParamDefByID(id);
        if (!def)
            continue;
        for (int control : def->controlIds)
            EnableWindow(GetDlgItem(rollout, control), enable ? TRUE : FALSE);
    }
}

}  // namespace

void EnableAdaptiveControls(ZirudadaVozaraObject& object) {
    const HWND rollout = object.RolloutHWnd(kAdaptiveRollout);
    const IParamBlock2* block = object.ParamBlock();
    if (!rollout || !block)
        return;
    EnableBoundControls(rollout, *block, kNonSelectedParams,
                        block->GetInt(pb_useSelectedNon, 0) == 0);
    EnableBoundControls(rollout, *block, kPlaybackParams,
                        block->GetInt(pb_useSelectedPlayback, 0) == 0);
}

INT_PTR QuillstreamAdaptiveDlgProc::DlgProc(TimeValue, IParamMap2*, HWND hWnd, UINT msg, WPARAM,
                                            LPARAM) {
    if (msg == WM_INITDIALOG) {
        object_.SetRolloutHWnd(kAdaptiveRollout, hWnd);
        EnableAdaptiveControls(object_);
    }
    return FALSE;
}
