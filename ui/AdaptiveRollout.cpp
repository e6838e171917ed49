// The Adaptive rollout.
#include "ui/AdaptiveRollout.h"

#include <iterator>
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
    {3140, ControlKind::RadioButton, L"Show All", 8, 16, 60, 10, WS_GROUP},
    {3090, ControlKind::RadioButton, L"Every", 8, 30, 34, 10},
    {3097, ControlKind::RadioButton, L"Every", 8, 44, 34, 10},
    {3141, ControlKind::RadioButton, L"Time", 8, 58, 34, 10},
    {1004, ControlKind::Edit, L"", 44, 29, 18, 12},
    {1218, ControlKind::Spinner, L"", 62, 29, 9, 12},
    {-1, ControlKind::Static, L"faces", 73, 31, 30, 8},
    {1011, ControlKind::Edit, L"", 44, 43, 18, 12},
    {1225, ControlKind::Spinner, L"", 62, 43, 9, 12},
    {-1, ControlKind::Static, L"verts", 73, 45, 30, 8},
    {1005, ControlKind::Edit, L"", 44, 57, 18, 12},
    {1219, ControlKind::Spinner, L"", 62, 57, 9, 12},
    {-1, ControlKind::Static, L"seconds", 73, 59, 30, 8},
    {-1, ControlKind::Static, L"Max Skip:", 8, 74, 36, 8},
    {3142, ControlKind::Edit, L"", 44, 72, 18, 12},
    {3143, ControlKind::Spinner, L"", 62, 72, 9, 12},

    {-1, ControlKind::GroupBox, L"When Not Selected", 4, 94, 100, 98},
    {3150, ControlKind::CheckBox, L"Use Selected Setting", 10, 106, 90, 10},
    {3087, ControlKind::RadioButton, L"Show All", 8, 120, 60, 10, WS_GROUP},
    {3094, ControlKind::RadioButton, L"Every", 8, 134, 34, 10},
    {3099, ControlKind::RadioButton, L"Every", 8, 148, 34, 10},
    {3093, ControlKind::RadioButton, L"Time", 8, 162, 34, 10},
    {1009, ControlKind::Edit, L"", 44, 133, 18, 12},
    {1223, ControlKind::Spinner, L"", 62, 133, 9, 12},
    {-1, ControlKind::Static, L"faces", 73, 135, 30, 8},
    {1015, ControlKind::Edit, L"", 44, 147, 18, 12},
    {1229, ControlKind::Spinner, L"", 62, 147, 9, 12},
    {-1, ControlKind::Static, L"verts", 73, 149, 30, 8},
    {1010, ControlKind::Edit, L"", 44, 161, 18, 12},
    {1224, ControlKind::Spinner, L"", 62, 161, 9, 12},
    {-1, ControlKind::Static, L"seconds", 73, 163, 30, 8},
    {-1, ControlKind::Static, L"Max Skip:", 8, 178, 36, 8},
    {1007, ControlKind::Edit, L"", 44, 176, 18, 12},
    {1221, ControlKind::Spinner, L"", 62, 176, 9, 12},

    {-1, ControlKind::GroupBox, L"During Playback", 4, 196, 100, 98},
    {3151, ControlKind::CheckBox, L"Use Selected Setting", 10, 208, 90, 10},
    {3086, ControlKind::RadioButton, L"Show All", 8, 222, 60, 10, WS_GROUP},
    {3091, ControlKind::RadioButton, L"Every", 8, 236, 34, 10},
    {3100, ControlKind::RadioButton, L"Every", 8, 250, 34, 10},
    {3092, ControlKind::RadioButton, L"Scene FPS", 8, 264, 60, 10},
    {1008, ControlKind::Edit, L"", 44, 235, 18, 12},
    {1222, ControlKind::Spinner, L"", 62, 235, 9, 12},
    {-1, ControlKind::Static, L"faces", 73, 237, 30, 8},
    {1016, ControlKind::Edit, L"", 44, 249, 18, 12},
    {1230, ControlKind::Spinner, L"", 62, 249, 9, 12},
    {-1, ControlKind::Static, L"verts", 73, 251, 30, 8},
    {-1, ControlKind::Static, L"Max Skip:", 8, 280, 36, 8},
    {1006, ControlKind::Edit, L"", 44, 278, 18, 12},
    {1220, ControlKind::Spinner, L"", 62, 278, 9, 12},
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

const DialogTemplate kAdaptiveRolloutTemplate = {IDD_ADAPTIVE, L"",       108,
                                                 298,          kControls, std::size(kControls)};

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
