// The Fill Cache and Flush Cache dialogs.
#include "ui/FillFlushDialog.h"

#include "host/ParamBlockDesc.h"
#include "plugin/CacheCommands.h"
#include "plugin/Module.h"
#include "plugin/Rollouts.h"
#include "ui/ResourceIds.h"

namespace {

// The record Initialise stores in the window's user data; zero while WM_INITDIALOG has not been
// handled.
FillFlushExchange* RecordOf(HWND dialog) {
    return reinterpret_cast<FillFlushExchange*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// The last radio button of the dialog's mode group.
int LastModeButton(const FillFlushExchange& record) {
    // Fill's mode group ends at IDC_FRAMES, Flush's at IDC_SUBFRAMES. Both the check in Initialise
    // and the loop in TakeChoice treat every id from IDC_ENTIRE_CACHE up to this one as a button
    // of the group.
    return record.isFill ? IDC_FRAMES : IDC_SUBFRAMES;
}

// Links the spinner to its edit field as a whole number limited to the record's frames.
void SetUpSpinner(HWND dialog, int spinnerId, int editId, const FillFlushExchange& record,
                  int value) {
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, spinnerId));
    if (!spinner)
        return;
    spinner->LinkToEdit(GetDlgItem(dialog, editId), EDITTYPE_INT);
    // Start and end are each limited to the record's whole range, startFrame to endFrame.
    spinner->SetLimits(record.startFrame, record.endFrame, FALSE);
    spinner->SetValue(value, FALSE);
    ReleaseISpinner(spinner);
}

// Without a spinner the caller's fallback is returned, so the record keeps its current value.
int SpinnerValue(HWND dialog, int spinnerId, int fallback) {
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, spinnerId));
    if (!spinner)
        return fallback;
    const int value = spinner->GetIVal();
    ReleaseISpinner(spinner);
    return value;
}

void Initialise(HWND dialog, FillFlushExchange& record) {
    // Stored first so that RecordOf finds the record when OK is pressed. The record belongs to
    // OpenFillFlushDialog's caller and outlives the modal dialog.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&record));
    CenterWindow(dialog, GetParent(dialog));
    // The mode is an offset from IDC_ENTIRE_CACHE: mode 2 checks IDC_ENTIRE_CACHE + 2.
    CheckRadioButton(dialog, IDC_ENTIRE_CACHE, LastModeButton(record),
                     IDC_ENTIRE_CACHE + record.mode);
    SetUpSpinner(dialog, IDC_START_SPINNER, IDC_START_EDIT, record, record.startFrame);
    SetUpSpinner(dialog, IDC_END_SPINNER, IDC_END_EDIT, record, record.endFrame);
    // IDC_SUBFRAMES is a checkbox in Fill and the last mode button in Flush; either way it is
    // disabled when the record has no subframes.
    EnableWindow(GetDlgItem(dialog, IDC_SUBFRAMES), record.hasSubframes ? TRUE : FALSE);
}

// The user's choice into the record: the mode is the first checked button of the group.
void TakeChoice(HWND dialog, FillFlushExchange& record) {
    // Only Fill reads includeSubframes; in Flush that control is a mode button, read by the loop
    // below.
    if (record.isFill)
        record.includeSubframes = IsDlgButtonChecked(dialog, IDC_SUBFRAMES) == BST_CHECKED;
    // The first checked button gives the mode, for example the second button gives 1. If none is
    // checked, the mode stays as it was.
    for (int id = IDC_ENTIRE_CACHE; id <= LastModeButton(record); ++id) {
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) {
            record.mode = id - IDC_ENTIRE_CACHE;
            break;
        }
    }
    record.startFrame = SpinnerValue(dialog, IDC_START_SPINNER, record.startFrame);
    record.endFrame = SpinnerValue(dialog, IDC_END_SPINNER, record.endFrame);
}

}  // namespace

INT_PTR FillFlushDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // lParam carries the record passed by OpenFillFlushDialog; returning TRUE lets the system
        // set the initial focus.
        Initialise(dialog, *reinterpret_cast<FillFlushExchange*>(lParam));
        return TRUE;
    }
    if (msg != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
        case IDC_OK:
            if (FillFlushExchange* record = RecordOf(dialog))
                TakeChoice(dialog, *record);
            // OK copies the choice into the record before closing with 1. Cancel closes with 0 and
            // leaves the record unchanged.
            EndDialog(dialog, 1);
            return TRUE;
        case IDC_CANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

int OpenFillFlushDialog(HWND parent, FillFlushExchange& record) {
    const int id = record.isFill ? IDD_FILL_CACHE : IDD_FLUSH_CACHE;
    const INT_PTR result = DialogBoxParamW(ModuleInstance(), MAKEINTRESOURCEW(id), parent,
                                           FillFlushDlgProc, reinterpret_cast<LPARAM>(&record));
    // Any result but 1, including the -1 DialogBoxParamW returns when the dialog cannot be
    // created, is reported as 0.
    return result == 1 ? 1 : 0;
}
