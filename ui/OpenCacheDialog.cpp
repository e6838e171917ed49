// The open dialog for a cache file, its hook and the folder it starts in.
#include "ui/OpenCacheDialog.h"

#include <cwchar>

#include "host/Dialog.h"
#include "host/Interface.h"
#include "plugin/Module.h"
#include "plugin/Rollouts.h"
#include "registry/CacheLink.h"
#include "ui/FileSummaryPanel.h"
#include "ui/ResourceIds.h"

namespace {

// Characters of a path the dialog takes and gives back, terminator included.
constexpr int kPathUnits = 512;

// Where the next open dialog starts; lives as long as the library, not saved.
std::wstring& OpenFolder() {
    static std::wstring folder;
    return folder;
}

CacheLink* LinkOf(HWND panel) {
    return reinterpret_cast<CacheLink*>(GetWindowLongPtrW(panel, GWLP_USERDATA));
}

// Where the user left the dialog for this object; centred on its owner the first time.
void PlaceDialog(HWND dialog, HWND owner, const CacheLink& link) {
    if (link.dialogPlaced)
        SetWindowPos(dialog, nullptr, link.dialogRect.left, link.dialogRect.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    else
        CenterWindow(dialog, owner);
}

void RememberPlacement(HWND dialog, CacheLink& link) {
    RECT rect{};
    if (!GetWindowRect(dialog, &rect))
        return;
    link.dialogRect = {static_cast<std::int32_t>(rect.left), static_cast<std::int32_t>(rect.top),
                       static_cast<std::int32_t>(rect.right),
                       static_cast<std::int32_t>(rect.bottom)};
    link.dialogPlaced = 1;
}

// The selected file's full path; empty when none is selected. A path longer than the first
// buffer is asked for again with the room the dialog says it needs: what came back the first
// time is only its beginning, another file's name or none.
std::wstring SelectedPath(HWND openDialog) {
    std::wstring path(kPathUnits, L'\0');
    for (int ask = 0; ask < 2; ++ask) {
        const LRESULT units = SendMessageW(openDialog, CDM_GETFILEPATH, path.size(),
                                           reinterpret_cast<LPARAM>(path.data()));
        if (units <= 0)
            return {};
        if (static_cast<size_t>(units) <= path.size()) {
            path.resize(std::wcslen(path.c_str()));
            return path;
        }
        path.assign(static_cast<size_t>(units), L'\0');
    }
    return {};
}

void ShowSelectedFileSummary(HWND panel) {
    ShowFileSummary(panel, SelectedPath(GetParent(panel)));
}

// The hook runs in the summary panel, a child of the open dialog.
UINT_PTR OpenDialogHook(HWND panel, UINT msg, WPARAM, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
            auto* link = reinterpret_cast<CacheLink*>(ofn->lCustData);
            SetWindowLongPtrW(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(link));
            PlaceDialog(GetParent(panel), ofn->hwndOwner, *link);
            return TRUE;
        }
        case WM_NOTIFY:
            if (reinterpret_cast<const NMHDR*>(lParam)->code == CDN_SELCHANGE)
                ShowSelectedFileSummary(panel);
            return 0;
        case WM_DESTROY:
            if (CacheLink* link = LinkOf(panel))
                RememberPlacement(GetParent(panel), *link);
            return 0;
        default:
            return 0;
    }
}

}  // namespace

std::wstring FolderOfChosenFile(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos)
        return {};
    std::wstring folder = path.substr(0, separator);
    // Without its separator a root would name no folder ("") or the drive's current one ("C:").
    if (folder.empty() || (folder.size() == 2 && folder[1] == L':'))
        folder.push_back(path[separator]);
    return folder;
}

void ForgetOpenFolderForTesting() {
    OpenFolder().clear();
}

int ChooseCacheFile(CacheLink& link, HWND owner, std::wstring& path) {
    std::wstring& folder = OpenFolder();
    if (folder.empty())
        folder = GetCOREInterface()->GetDir(APP_IMPORT_DIR);

    // The current path is offered when it fits the dialog's buffer.
    wchar_t file[kPathUnits] = {};
    if (path.size() < static_cast<size_t>(kPathUnits))
        path.copy(file, path.size());

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.hInstance = ModuleInstance();
    ofn.lpstrFilter = L"Halverstoke Mesh Files (*.hmf)\0*.hmf\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = kPathUnits;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_FILEMUSTEXIST |
                OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    ofn.lpstrDefExt = L"hmf";
    ofn.lCustData = reinterpret_cast<LPARAM>(&link);
    ofn.lpfnHook = OpenDialogHook;
    ofn.lpTemplateName = MAKEINTRESOURCEW(IDD_FILE_SUMMARY);
    if (!GetOpenFileNameW(&ofn))
        return 0;
    path = file;
    folder = FolderOfChosenFile(path);
    return 1;
}
