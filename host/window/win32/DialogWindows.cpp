// Which template a real window was built from, what kind of control a window is, closing a
// module's windows, and centring a window.
#include "host/window/win32/DialogWindows.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>

#include "host/ControlKinds.h"
#include "host/window/DialogResource.h"
#include "host/window/win32/SpinnerWindow.h"

namespace {

constexpr wchar_t kTemplateProp[] = L"QuillstreamTemplate";

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring CaptionOf(HWND window) {
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, 256);
    return text;
}

// What tells templates apart: the ids of the controls in their order.
std::vector<int> ControlIds(HWND window) {
    std::vector<int> ids;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        ids.push_back(GetDlgCtrlID(c));
    return ids;
}

INT_PTR CALLBACK QuietProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? FALSE : FALSE;
}

struct Signature {
    int id;
    std::wstring caption;
    std::vector<int> controls;
};

// The module's dialog resources as the window system builds them: each made once, hidden and
// without a procedure of the plug-in's, to read its caption and controls.
const std::vector<Signature>& SignaturesOf(HINSTANCE module) {
    static std::map<HINSTANCE, std::vector<Signature>> cache;
    auto found = cache.find(module);
    if (found != cache.end())
        return found->second;
    std::vector<Signature>& list = cache[module];
    EnumResourceNamesW(
        module, MAKEINTRESOURCEW(5) /* RT_DIALOG */,
        [](HMODULE m, LPCWSTR, LPWSTR name, LONG_PTR out) -> BOOL {
            if (!IS_INTRESOURCE(name))
                return TRUE;
            const int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
            const HWND probe = CreateDialogParamW(m, name, nullptr, &QuietProc, 0);
            if (probe) {
                reinterpret_cast<std::vector<Signature>*>(out)->push_back(
                    {id, CaptionOf(probe), ControlIds(probe)});
                DestroyWindow(probe);
            }
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&list));
    return list;
}

int MatchTemplate(HWND window) {
    const std::vector<int> controls = ControlIds(window);
    const std::wstring caption = CaptionOf(window);
    // The module whose resource built the window is the instance it was made with.
    const auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    int match = 0;
    for (const Signature& s : SignaturesOf(module))
        if (s.controls == controls) {
            if (s.caption == caption)
                return s.id;
            if (!match)
                match = s.id;
        }
    return match;
}

}  // namespace

namespace win32 {

void SetTemplateOfWindow(HWND window, int templateId) {
    SetPropW(window, kTemplateProp,
             reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(templateId)));
}

int TemplateOfWindow(HWND window) {
    // The open-file dialog is the system's, from a template of its own library.
    if (!IsWindow(window) || ClassOf(window) != L"#32770" || IsOpenFileDialog(window))
        return 0;
    if (HANDLE known = GetPropW(window, kTemplateProp))
        return static_cast<int>(reinterpret_cast<std::intptr_t>(known));
    const int id = MatchTemplate(window);
    if (id)
        SetTemplateOfWindow(window, id);
    return id;
}

ControlKind KindOfControl(HWND control) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    ControlKind kind = ControlKind::Static;
    return ControlKindOfClassName(ClassOf(control), style, kind) ? kind : ControlKind::Static;
}

}  // namespace win32

// ---- The host's functions of host/Dialog.h -----------------------------------------------------

void CloseModuleWindows(HINSTANCE module) {
    win32::CloseHostWindows();
    ForgetModuleTemplates(module);
}

void CenterWindow(HWND window, HWND parent) {
    RECT w{};
    RECT p{};
    if (!GetWindowRect(window, &w))
        return;
    if (!parent || !GetWindowRect(parent, &p))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &p, 0);
    const LONG x = p.left + ((p.right - p.left) - (w.right - w.left)) / 2;
    const LONG y = p.top + ((p.bottom - p.top) - (w.bottom - w.top)) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
