// The Parameters rollout.
#include "ui/ParamRollout.h"

#include <iterator>

#include "host/ParamBlock.h"
#include "plugin/ParamIds.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "ui/ResourceIds.h"

namespace {

// Positions in dialog units; the rollout is as wide as the command panel.
constexpr ControlTemplate kControls[] = {
    {-1, ControlKind::Static, L"Gizmo Size: ", 6, 6, 46, 8},
    {1000, ControlKind::Edit, L"", 54, 4, 36, 12},
    {1212, ControlKind::Spinner, L"", 91, 4, 10, 12},
    {3075, ControlKind::CheckBox, L"Show Gizmo", 8, 20, 90, 10},
    {3077, ControlKind::CheckBox, L"Show Label", 8, 32, 90, 10},
    {3076, ControlKind::CheckBox, L"Show Cache", 8, 44, 90, 10},

    {-1, ControlKind::GroupBox, L"Display", 4, 58, 100, 42},
    {3103, ControlKind::CheckBox, L"Interpolate", 10, 70, 80, 10},
    {-1, ControlKind::Static, L"Show Every: ", 10, 85, 46, 8},
    {1003, ControlKind::Edit, L"", 58, 83, 32, 12},
    {1217, ControlKind::Spinner, L"", 91, 83, 10, 12},

    {-1, ControlKind::GroupBox, L"Render", 4, 104, 100, 36},
    {3079, ControlKind::CheckBox, L"Render Cache", 10, 116, 80, 10},
    {3104, ControlKind::CheckBox, L"Interpolate", 10, 128, 80, 10},

    {-1, ControlKind::GroupBox, L"Time", 4, 144, 100, 86},
    {3084, ControlKind::RadioButton, L"Time Offset", 10, 156, 56, 10, WS_GROUP},
    {3088, ControlKind::RadioButton, L"Use Trackview", 10, 170, 80, 10},
    {3092, ControlKind::RadioButton, L"Time Scale", 10, 184, 56, 10},
    {1001, ControlKind::Edit, L"", 68, 155, 24, 12},
    {1215, ControlKind::Spinner, L"", 93, 155, 9, 12},
    {1004, ControlKind::Edit, L"", 68, 183, 24, 12},
    {1219, ControlKind::Spinner, L"", 93, 183, 9, 12},
    {-1, ControlKind::Static, L"In Type:", 10, 201, 38, 8},
    {IDC_IN_TYPE, ControlKind::ComboBox, L"", 50, 199, 50, 12, WS_GROUP},
    {-1, ControlKind::Static, L"Out Type:", 10, 215, 38, 8},
    {IDC_OUT_TYPE, ControlKind::ComboBox, L"", 50, 213, 50, 12},

    {-1, ControlKind::GroupBox, L"Scale", 4, 234, 100, 62},
    {-1, ControlKind::Static, L"Strength: ", 10, 248, 40, 8},
    {1002, ControlKind::Edit, L"", 52, 246, 38, 12},
    {1214, ControlKind::Spinner, L"", 91, 246, 10, 12},
    {-1, ControlKind::Static, L"Relative to:", 10, 262, 60, 8},
    {3085, ControlKind::RadioButton, L"Object Origin", 14, 272, 80, 10, WS_GROUP},
    {3089, ControlKind::RadioButton, L"Vertex Origin", 14, 284, 80, 10},

    {-1, ControlKind::Static, L"Notes:", 6, 300, 40, 8},
    {IDC_PARAM_NOTES, ControlKind::Static, L"", 6, 310, 96, 36},
};

// The items of both combo boxes, in the order of the parameters' values.
constexpr const wchar_t* kRangeTypes[] = {L"Hide", L"Hold", L"Repeat"};

int SelectedIndex(HWND rollout, int id) {
    const LRESULT selected = SendDlgItemMessageW(rollout, id, CB_GETCURSEL, 0, 0);
    return selected == CB_ERR ? 0 : static_cast<int>(selected);
}

void FillRangeTypeCombos(HWND rollout) {
    for (const wchar_t* item : kRangeTypes) {
        for (int id : {IDC_IN_TYPE, IDC_OUT_TYPE})
            SendDlgItemMessageW(rollout, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
}

}  // namespace

const DialogTemplate kParametersRolloutTemplate = {IDD_PARAMETERS,      L"", 108, 348, kControls,
                                                   std::size(kControls)};

void ShowRangeTypes(HWND rollout, const IParamBlock2& block) {
    SendDlgItemMessageW(rollout, IDC_IN_TYPE, CB_SETCURSEL,
                        static_cast<WPARAM>(block.GetInt(pb_inType, 0)), 0);
    SendDlgItemMessageW(rollout, IDC_OUT_TYPE, CB_SETCURSEL,
                        static_cast<WPARAM>(block.GetInt(pb_outType, 0)), 0);
}

void ShowParamNotes(HWND rollout, const wchar_t* notes) {
    SetDlgItemTextW(rollout, IDC_PARAM_NOTES, notes ? notes : L"");
}

INT_PTR QuillstreamParamDlgProc::DlgProc(TimeValue, IParamMap2*, HWND hWnd, UINT msg, WPARAM wParam,
                                         LPARAM) {
    IParamBlock2* block = object_.ParamBlock();
    if (!block)
        return FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            FillRangeTypeCombos(hWnd);
            ShowRangeTypes(hWnd, *block);
            ShowParamNotes(hWnd, block->GetStr(pb_notes, 0));
            break;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id != IDC_IN_TYPE && id != IDC_OUT_TYPE)
                break;
            // Both selections are read before either is written: writing a type shows the
            // block's values in both boxes again.
            const int in = SelectedIndex(hWnd, IDC_IN_TYPE);
            const int out = SelectedIndex(hWnd, IDC_OUT_TYPE);
            block->SetValue(pb_inType, 0, in);
            block->SetValue(pb_outType, 0, out);
            break;
        }
        default:
            break;
    }
    return FALSE;
}
