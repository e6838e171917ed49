// The host's windows on real user32: the main window that owns the plug-in's dialogs, the
// command panel that holds rollouts, message boxes answered by the embedding program from
// inside their own modal loop, and the system's cursors.
#include "host/window/WindowBackend.h"

#include <cwchar>
#include <memory>

#include "host/SystemWindows.h"
#include "host/window/win32/DialogWindows.h"
#include "host/window/win32/SpinnerWindow.h"

namespace {

constexpr wchar_t kMainClass[] = L"QuillstreamHostMain";
constexpr wchar_t kPanelClass[] = L"QuillstreamCommandPanel";
constexpr wchar_t kProcedureProp[] = L"QuillstreamRolloutProcedure";
constexpr int kPanelWidth = 232;
constexpr int kPanelHeight = 900;

HINSTANCE HostModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&HostModule), &module);
    return module;
}

// Window classes of the host, registered once: the main window, the command panel, the
// spinner; the rich edit class comes with its library.
void RegisterClasses() {
    static const bool done = [] {
        const HINSTANCE host = HostModule();
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.hInstance = host;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kMainClass;
        RegisterClassW(&wc);
        wc.lpszClassName = kPanelClass;
        RegisterClassW(&wc);
        RegisterSpinnerClass(host);
        LoadLibraryW(L"riched20.dll");
        win32::WatchModalDialogs();
        return true;
    }();
    (void)done;
}

HWND CommandPanel() {
    static HWND panel = nullptr;
    if (!IsWindow(panel)) {
        RegisterClasses();
        panel =
            CreateWindowExW(WS_EX_TOOLWINDOW, kPanelClass, L"Command Panel",
                            WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, kPanelWidth,
                            kPanelHeight, backend::MainWindow(), nullptr, HostModule(), nullptr);
    }
    return panel;
}

INT_PTR CALLBACK RolloutDialogProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG)
        SetPropW(window, kProcedureProp, reinterpret_cast<HANDLE>(lParam));
    auto* proc = static_cast<backend::RolloutProcedure*>(GetPropW(window, kProcedureProp));
    if (msg == WM_NCDESTROY) {
        RemovePropW(window, kProcedureProp);
        delete proc;
        return FALSE;
    }
    // The parameter map hears WM_INITDIALOG once its window handle is known.
    if (!proc || msg == WM_INITDIALOG)
        return msg == WM_INITDIALOG;
    return static_cast<INT_PTR>((*proc)(window, msg, wParam, lParam));
}

// ---- Message boxes answered from their own modal loop ----

struct BoxAnswer {
    std::wstring caption;
    int answer = IDOK;
    UINT_PTR timer = 0;
};
BoxAnswer* g_pendingBox = nullptr;

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    wchar_t className[16] = L"";
    wchar_t caption[256] = L"";
    GetClassNameW(window, className, 16);
    GetWindowTextW(window, caption, 256);
    if (std::wcscmp(className, L"#32770") == 0 && IsWindowVisible(window) &&
        g_pendingBox->caption == caption) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Runs inside the message box's modal loop once it shows: presses the queued button.
void CALLBACK AnswerBox(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_pendingBox)
        return;
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&box));
    if (!box)
        return;
    KillTimer(nullptr, g_pendingBox->timer);
    const int answer = g_pendingBox->answer;
    g_pendingBox = nullptr;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
}

}  // namespace

namespace win32 {

bool IsMessageBoxPending() {
    return g_pendingBox != nullptr;
}

}  // namespace win32

namespace backend {

HWND MainWindow() {
    static HWND main = nullptr;
    if (!IsWindow(main)) {
        RegisterClasses();
        main = CreateWindowExW(0, kMainClass, L"Quillstream host", WS_OVERLAPPEDWINDOW, 0, 0, 1024,
                               768, nullptr, nullptr, HostModule(), nullptr);
    }
    return main;
}

HWND OpenRolloutWindow(HINSTANCE module, int templateId, int left, int top, RolloutProcedure proc) {
    auto owned = std::make_unique<RolloutProcedure>(std::move(proc));
    const HWND rollout =
        CreateDialogParamW(module, MAKEINTRESOURCEW(templateId), CommandPanel(), &RolloutDialogProc,
                           reinterpret_cast<LPARAM>(owned.get()));
    if (!rollout)
        return nullptr;
    owned.release();  // the window frees it when it goes
    win32::SetTemplateOfWindow(rollout, templateId);
    SetWindowPos(rollout, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(rollout, SW_SHOWNA);
    return rollout;
}

void CloseRolloutWindow(HWND rollout) {
    // Any dialog of the host's: a rollout's procedure hears nothing more.
    if (!IsWindow(rollout))
        return;
    // The parameter map has told its procedure already: nothing more goes to it.
    auto* proc = static_cast<RolloutProcedure*>(GetPropW(rollout, kProcedureProp));
    RemovePropW(rollout, kProcedureProp);
    delete proc;
    DestroyWindow(rollout);
}

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type,
                   int answer) {
    BoxAnswer pending{caption, answer, 0};
    BoxAnswer* const outer = g_pendingBox;
    g_pendingBox = &pending;
    pending.timer = SetTimer(nullptr, 0, 10, &AnswerBox);
    const int result =
        MessageBoxW(IsWindow(owner) ? owner : MainWindow(), text.c_str(), caption.c_str(), type);
    if (g_pendingBox == &pending) {
        KillTimer(nullptr, pending.timer);
        g_pendingBox = outer;
    }
    return result;
}

HCURSOR CursorOf(::StandardCursor shape) {
    return LoadCursorW(nullptr, shape == ::StandardCursor::Wait ? IDC_WAIT : IDC_ARROW);
}

void ShowCursorShape(HCURSOR cursor) {
    SetCursor(cursor);
}

}  // namespace backend
