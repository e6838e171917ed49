// The Adaptive rollout.
#include "ui/AdaptiveRollout.h"

#include <span>

#include "host/ParamBlock.h"
#include "plugin/ParamReads.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "ui/ResourceIds.h"

namespace {

// Every control bound to the parameters (radio buttons; spinners with their edit fields).
void EnableBoundControls(HWND rollout, const IParamBlock2& block, std::span<const ParamID> ids,
                         bool enable) {
    // A parameter the block's description does not define is skipped. For the rest, every control
    // id the definition lists is switched, so a spinner and its edit field change together.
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
    // Returns without effect while the object has no window recorded for this rollout or has no
    // parameter block.
    if (!rollout || !block)
        return;
    // Each group's controls follow its "Use Selected Setting".
    const SelectedGroupUse use = ReadSelectedGroupUse(*block);
    EnableBoundControls(rollout, *block, NonSelectedGroupParams(), !use.nonSelected);
    EnableBoundControls(rollout, *block, PlaybackGroupParams(), !use.playback);
}

INT_PTR QuillstreamAdaptiveDlgProc::DlgProc(TimeValue, IParamMap2*, HWND hWnd, UINT msg, WPARAM,
                                            LPARAM) {
    if (msg == WM_INITDIALOG) {
        // Recorded before enabling because EnableAdaptiveControls finds the rollout only through
        // the object's recorded window.
        object_.SetRolloutHWnd(kAdaptiveRollout, hWnd);
        EnableAdaptiveControls(object_);
    }
    return FALSE;
}
