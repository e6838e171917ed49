// The Parameters rollout.
#include "ui/ParamRollout.h"

#include "host/ParamBlock.h"
#include "plugin/ParamReads.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "ui/ResourceIds.h"

namespace {

// The items of both combo boxes, in the order of the parameters' values.
constexpr const wchar_t* kRangeTypes[] = {L"Hide", L"Hold", L"Repeat"};

// CB_ERR, meaning no selection, is read as 0, the first range type.
int SelectedIndex(HWND rollout, int id) {
    const LRESULT selected = SendDlgItemMessageW(rollout, id, CB_GETCURSEL, 0, 0);
    return selected == CB_ERR ? 0 : static_cast<int>(selected);
}

// Each item is added to both boxes before the next one. Both boxes therefore hold the items in
// kRangeTypes order, and an item's index equals the parameter value.
void FillRangeTypeCombos(HWND rollout) {
    for (const wchar_t* item : kRangeTypes) {
        for (int id : {IDC_IN_TYPE, IDC_OUT_TYPE})
            SendDlgItemMessageW(rollout, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
}

}  // namespace

// The block's values are used directly as item indexes, which relies on the order
// FillRangeTypeCombos gave the items.
void ShowRangeTypes(HWND rollout, const IParamBlock2& block) {
    const RangeTypes types = ReadRangeTypes(block);
    SendDlgItemMessageW(rollout, IDC_IN_TYPE, CB_SETCURSEL, static_cast<WPARAM>(types.in), 0);
    SendDlgItemMessageW(rollout, IDC_OUT_TYPE, CB_SETCURSEL, static_cast<WPARAM>(types.out), 0);
}

// Null notes are shown as empty text.
void ShowParamNotes(HWND rollout, const wchar_t* notes) {
    SetDlgItemTextW(rollout, IDC_PARAM_NOTES, notes ? notes : L"");
}

INT_PTR QuillstreamParamDlgProc::DlgProc(TimeValue, IParamMap2*, HWND hWnd, UINT msg, WPARAM wParam,
                                         LPARAM) {
    // Without a parameter block the procedure does nothing for any message.
    IParamBlock2* block = object_.ParamBlock();
    if (!block)
        return FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            // The items must exist before ShowRangeTypes selects one, because CB_SETCURSEL picks
            // among the items already added.
            FillRangeTypeCombos(hWnd);
            ShowRangeTypes(hWnd, *block);
            ShowParamNotes(hWnd, ReadFileInfoParams(*block).notes);
            break;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            // Commands from other controls are left to the parameter map. Any notification from
            // either range box writes both types.
            if (id != IDC_IN_TYPE && id != IDC_OUT_TYPE)
                break;
            // Both selections are read before either is written: writing a type shows the
            // block's values in both boxes again.
            WriteRangeTypes(*block,
                            {SelectedIndex(hWnd, IDC_IN_TYPE), SelectedIndex(hWnd, IDC_OUT_TYPE)});
            break;
        }
        default:
            break;
    }
    // FALSE is returned for every message, so the parameter map's own handling still runs.
    return FALSE;
}
