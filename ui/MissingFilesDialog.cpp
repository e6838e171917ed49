// The Missing Files dialog: marking repeated paths, the list and its closing.
#include "ui/MissingFilesDialog.h"

#include "host/Interface.h"
#include "host/MessageBox.h"
#include "host/ParamBlock.h"
#include "plugin/Module.h"
#include "plugin/ParamReads.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "registry/CacheRegistry.h"

namespace {

// A record already marked is skipped as a start, because the first record with its path has marked
// every later copy. For paths A, B, A, A, records 2 and 3 are marked when i is 0. Paths are
// compared exactly, and flags are only set, never cleared.
void MarkDuplicates(Tab<MissingFileRecord>& records) {
    for (int i = 0; i < records.Count(); ++i) {
        if (records[i].duplicate)
            continue;
        for (int j = i + 1; j < records.Count(); ++j)
            if (records[j].path == records[i].path)
                records[j].duplicate = 1;
    }
}

// The object's "filename" (it still names the file that failed); the record's own path when
// the object cannot be reached.
const wchar_t* MissingPathOf(const MissingFileRecord& record) {
    // The dynamic_cast gives null when the link's owner is not a ZirudadaVozaraObject. The
    // record's own path is then used.
    auto* object = record.link ? dynamic_cast<ZirudadaVozaraObject*>(record.link->owner) : nullptr;
    const wchar_t* name = object ? ReadFileInfoParams(*object->ParamBlock()).fileName : nullptr;
    return name ? name : record.path.c_str();
}

// Each line's item data is the record's index in the registry list, not the line's position. A
// line leads back to its record even though marked records are skipped and LB_ADDSTRING chooses
// where the line goes.
void FillList(HWND dialog, CacheRegistry& registry) {
    HWND list = GetDlgItem(dialog, IDC_MISSING_FILES_LIST);
    Tab<MissingFileRecord>& records = registry.MissingFiles();
    for (int i = 0; i < records.Count(); ++i) {
        if (records[i].duplicate)
            continue;
        const LRESULT line = SendMessageW(list, LB_ADDSTRING, 0,
                                          reinterpret_cast<LPARAM>(MissingPathOf(records[i])));
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(line), i);
    }
    // The list has at least one line here: ShowMissingFiles returns early on an empty list, and
    // the first record is never marked.
    SendMessageW(list, LB_SETCURSEL, 0, 0);
}

INT_PTR MissingFilesDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        CenterWindow(dialog, GetParent(dialog));
        // lParam is the registry that ShowMissingFiles passed to DialogBoxParamW.
        FillList(dialog, *reinterpret_cast<CacheRegistry*>(lParam));
        return TRUE;
    }
    if (msg != WM_COMMAND)
        return FALSE;
    if (LOWORD(wParam) == IDOK)
        EndDialog(dialog, 1);
    else if (LOWORD(wParam) == IDCANCEL)
        EndDialog(dialog, 0);
    // Every command is reported as handled, including those other than OK and Cancel.
    return TRUE;
}

}  // namespace

void ShowMissingFiles(CacheRegistry& registry) {
    Tab<MissingFileRecord>& records = registry.MissingFiles();
    if (records.Count() == 0)
        return;
    // Marking has to come before the dialog opens, because FillList leaves out marked records.
    MarkDuplicates(records);
    DialogBoxParamW(ModuleInstance(), MAKEINTRESOURCEW(IDD_MISSING_FILES),
                    GetCOREInterface()->GetMAXHWnd(), &MissingFilesDlgProc,
                    reinterpret_cast<LPARAM>(&registry));
    // The list is emptied after the modal dialog returns, whichever button closed it, so the next
    // open or merge starts with no records.
    records.ZeroCount();
}
