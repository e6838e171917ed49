// The Adaptive rollout.
#include "ui/AdaptiveRollout.h"

#include <span>

#include "host/ParamBlock.h"
#include "plugin/ParamIds.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "ui/ResourceIds.h"

namespace {

// Each group: its type radio buttons, "Every" N faces, "Every" N verts, "Time" X seconds (or
// "Scene FPS" during playback) and "Max Skip:", each number an edit field with its spinner.
// The radio buttons of a group stand together in the table: a run of them is one group.
constexpr ControlTemplate kControls[] = {
    {-1, ControlKind::GroupBox, L"When Selected", 4, 4, 100, 86},
    {3140, ControlKind::RadioButton, L"Show All", 10, 16, 60, 10, WS_GROUP},
    {3090, ControlKind::RadioButton, L"Every", 10, 30, 30, 10},
    {3097, ControlKind::RadioButton, L"Every", 10, 44, 30, 10},
    {3141, ControlKind::RadioButton, L"Time", 10, 58, 30, 10},
    {1004, ControlKind::Edit, L"", 42, 29, 26, 12},
    {1218, ControlKind::Spinner, L"", 69, 29, 10, 12},
    {-1, ControlKind::Static, L"faces", 81, 31, 22, 8},
    {1011, ControlKind::Edit, L"", 42, 43, 26, 12},
    {1225, ControlKind::Spinner, L"", 69, 43, 10, 12},
    {-1, ControlKind::Static, L"verts", 81, 45, 22, 8},
    {1005, ControlKind::Edit, L"", 42, 57, 26, 12},
    {1219, ControlKind::Spinner, L"", 69, 57, 10, 12},
    {-1, ControlKind::Static, L"seconds", 81, 59, 22, 8},
    {-1, ControlKind::Static, L"Max Skip:", 10, 74, 32, 8},
    {3142, ControlKind::Edit, L"", 42, 72, 26, 12},
    {3143, ControlKind::Spinner, L"", 69, 72, 10, 12},

    {-1, ControlKind::GroupBox, L"When Not Selected", 4, 94, 100, 98},
    {3150, ControlKind::CheckBox, L"Use Selected Setting", 10, 106, 90, 10},
    {3087, ControlKind::RadioButton, L"Show All", 10, 120, 60, 10, WS_GROUP},
    {3094, ControlKind::RadioButton, L"Every", 10, 134, 30, 10},
    {3099, ControlKind::RadioButton, L"Every", 10, 148, 30, 10},
    {3093, ControlKind::RadioButton, L"Time", 10, 162, 30, 10},
    {1009, ControlKind::Edit, L"", 42, 133, 26, 12},
    {1223, ControlKind::Spinner, L"", 69, 133, 10, 12},
    {-1, ControlKind::Static, L"faces", 81, 135, 22, 8},
    {1015, ControlKind::Edit, L"", 42, 147, 26, 12},
    {1229, ControlKind::Spinner, L"", 69, 147, 10, 12},
    {-1, ControlKind::Static, L"verts", 81, 149, 22, 8},
    {1010, ControlKind::Edit, L"", 42, 161, 26, 12},
    {1224, ControlKind::Spinner, L"", 69, 161, 10, 12},
    {-1, ControlKind::Static, L"seconds", 81, 163, 22, 8},
    {-1, ControlKind::Static, L"Max Skip:", 10, 178, 32, 8},
    {1007, ControlKind::Edit, L"", 42, 176, 26, 12},
    {1221, ControlKind::Spinner, L"", 69, 176, 10, 12},

    {-1, ControlKind::GroupBox, L"During Playback", 4, 196, 100, 98},
    {3151, ControlKind::CheckBox, L"Use Selected Setting", 10, 208, 90, 10},
    {3086, ControlKind::RadioButton, L"Show All", 10, 222, 60, 10, WS_GROUP},
    {3091, ControlKind::RadioButton, L"Every", 10, 236, 30, 10},
    {3100, ControlKind::RadioButton, L"Every", 10, 250, 30, 10},
    {3092, ControlKind::RadioButton, L"Scene FPS", 10, 264, 60, 10},
    {1008, ControlKind::Edit, L"", 42, 235, 26, 12},
    {1222, ControlKind::Spinner, L"", 69, 235, 10, 12},
    {-1, ControlKind::Static, L"faces", 81, 237, 22, 8},
    {1016, ControlKind::Edit, L"", 42, 249, 26, 12},
    {1230, ControlKind::Spinner, L"", 69, 249, 10, 12},
    {-1, ControlKind::Static, L"verts", 81, 251, 22, 8},
    {-1, ControlKind::Static, L"Max Skip:", 10, 280, 32, 8},
    {1006, ControlKind::Edit, L"", 42, 278, 26, 12},
    {1220, ControlKind::Spinner, L"", 69, 278, 10, 12},
};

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

const DialogTemplate kAdaptiveRolloutTemplate = {
    IDD_ADAPTIVE, L"", 108, 298, kControls, sizeof(kControls) / sizeof(kControls[0])};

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
