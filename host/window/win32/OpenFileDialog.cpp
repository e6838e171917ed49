// The system's open-file dialog played as a user plays it, from inside its own modal loop: a
// file is selected by clicking its line in the dialog's file list (the dialog then fills the
// file-name box and tells the caller's hook CDN_SELCHANGE itself), a file in another folder by
// typing that folder and pressing Open first, and a file is opened by typing its name and
// pressing Open. The dialog refuses a name as it refuses a user's: with a message box of its
// own, which is acknowledged here and reported as the refusal.
#include "host/core/UserInput.h"

#include <cwchar>
#include <string>

#include "host/PathParts.h"
#include "host/SystemWindows.h"
#include "host/window/win32/DialogWindows.h"
// After windows.h, which it needs.
#include <commctrl.h>

namespace {

// The dialog's own controls, as the system's template numbers them: the file-name box (a
// combo box with an edit, or an edit alone) and the view that holds the file list.
constexpr int kFileNameCombo = 0x47c;
constexpr int kFileNameEdit = 0x480;
constexpr wchar_t kShellViewClass[] = L"SHELLDLL_DefView";
constexpr UINT_PTR kRefusalTimer = 0x5158;

// The open dialog whose Open button is being pressed, and whether it refused the name.
HWND g_pressing = nullptr;
bool g_refused = false;

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

bool IsShown(HWND openDialog) {
    return win32::IsOpenFileDialog(openDialog) && IsWindowVisible(openDialog) &&
           IsWindowEnabled(openDialog);
}

HWND FileNameBox(HWND openDialog) {
    const HWND combo = GetDlgItem(openDialog, kFileNameCombo);
    return combo && IsWindowVisible(combo) ? combo : GetDlgItem(openDialog, kFileNameEdit);
}

HWND FileList(HWND openDialog) {
    const HWND view = FindWindowExW(openDialog, nullptr, kShellViewClass, nullptr);
    return view ? FindWindowExW(view, nullptr, WC_LISTVIEWW, nullptr) : nullptr;
}

void CALLBACK AcknowledgeRefusal(HWND box, UINT, UINT_PTR id, DWORD) {
    KillTimer(box, id);
    // Enter on the box: its default button.
    const LRESULT found = SendMessageW(box, DM_GETDEFID, 0, 0);
    const int button = HIWORD(found) == DC_HASDEFID ? LOWORD(found) : IDOK;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

// Types `text` into the file-name box and presses Open; false when the dialog refused it
// (its message box said why) or has no such controls.
bool TypeAndPressOpen(HWND openDialog, const std::wstring& text) {
    const HWND name = FileNameBox(openDialog);
    const HWND open = GetDlgItem(openDialog, IDOK);
    if (!name || !open || !IsWindowEnabled(open))
        return false;
    SetWindowTextW(name, text.c_str());
    const HWND outer = g_pressing;
    g_pressing = openDialog;
    g_refused = false;
    SendMessageW(open, BM_CLICK, 0, 0);
    g_pressing = outer;
    return !g_refused;
}

std::wstring ItemText(HWND list, int item) {
    wchar_t text[MAX_PATH + 1] = L"";
    LVITEMW line{};
    line.iSubItem = 0;
    line.pszText = text;
    line.cchTextMax = MAX_PATH + 1;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(&line));
    return text;
}

// The line that shows `name`: by its whole name, or by its name without the extension where
// the system hides known extensions. -1 when none does.
int FindLine(HWND list, const std::wstring& name) {
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    const size_t dot = name.find_last_of(L'.');
    const std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
    int byStem = -1;
    for (int i = 0; i < count; ++i) {
        const std::wstring shown = ItemText(list, i);
        if (_wcsicmp(shown.c_str(), name.c_str()) == 0)
            return i;
        if (byStem < 0 && _wcsicmp(shown.c_str(), stem.c_str()) == 0)
            byStem = i;
    }
    return byStem;
}

// A click on the line: the focus moves to the list and the line alone is selected.
void ClickLine(HWND list, int line) {
    SetFocus(list);
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = 0;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(line),
                 reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(line), FALSE);
}

}  // namespace

namespace win32 {

bool IsOpenFileDialog(HWND window) {
    static const HMODULE dialogs = GetModuleHandleW(L"comdlg32.dll");
    return dialogs && IsWindow(window) && ClassOf(window) == L"#32770" &&
           !(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) &&
           reinterpret_cast<HMODULE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)) == dialogs;
}

bool AcknowledgeOpenFileRefusal(HWND box, HWND owner) {
    if (!g_pressing || owner != g_pressing)
        return false;
    g_refused = true;
    SetTimer(box, kRefusalTimer, 10, &AcknowledgeRefusal);
    return true;
}

}  // namespace win32

namespace hostcore {

bool SelectFile(HWND openDialog, const std::wstring& path) {
    if (!IsShown(openDialog) || path.empty())
        return false;
    const size_t nameStart = PathNameStart(path);
    const std::wstring name = path.substr(nameStart);
    if (name.empty())
        return false;
    // A file elsewhere: the user goes to its folder first, as typing the folder does.
    if (nameStart > 0 && !TypeAndPressOpen(openDialog, path.substr(0, nameStart)))
        return false;
    const HWND list = FileList(openDialog);
    const int line = list ? FindLine(list, name) : -1;
    if (line < 0)
        return false;
    ClickLine(list, line);
    return true;
}

bool ChooseFile(HWND openDialog, const std::wstring& path) {
    if (!IsShown(openDialog) || path.empty() || !TypeAndPressOpen(openDialog, path))
        return false;
    return !IsWindow(openDialog) || !IsWindowVisible(openDialog);
}

const OpenFileRequest& LastOpenFileRequest() {
    // The system's dialog keeps its request to itself.
    static const OpenFileRequest none;
    return none;
}

HWND OpenDialogPanel(HWND openDialog) {
    if (!win32::IsOpenFileDialog(openDialog))
        return nullptr;
    // The caller's template: a dialog of the caller's module inside the system's.
    for (HWND c = GetWindow(openDialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (ClassOf(c) == L"#32770" &&
            GetWindowLongPtrW(c, GWLP_HINSTANCE) != GetWindowLongPtrW(openDialog, GWLP_HINSTANCE))
            return c;
    return nullptr;
}

}  // namespace hostcore
