// The embedding program's side of the win32 window system: the same controls as the headless
// window system's (host/core/UserInput.h), played on real windows through what a
// user's input produces: BM_CLICK, an edit's text then EN_CHANGE, CB_SETCURSEL / LB_SETCURSEL
// then the selection change, the spinner's own notifications, IDCANCEL for ESC (the open-file
// dialog's own controls: OpenFileDialog.cpp). A modal dialog is answered from inside its own
// modal loop: a thread hook sees it made and a timer on it runs the queued answer there once
// the loop has shown it.
#include "host/core/UserInput.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <deque>
#include <map>

#include "host/SystemWindows.h"
#include "host/window/WindowBackend.h"
#include "host/window/win32/DialogWindows.h"
#include "host/window/win32/SpinnerWindow.h"

namespace hostcore {
namespace {

constexpr UINT_PTR kAnswerTimer = 0x5157;

struct Driver {
    std::deque<DialogAnswer> answers;
    bool recording = false;
    std::vector<ShownDialog> shown;
    HHOOK hook = nullptr;
    std::vector<HWND> made;  // dialogs, rollouts and panels, in the order they were made
};

Driver& State() {
    static Driver driver;
    return driver;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

DWORD ButtonType(HWND button) {
    return static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE)) & BS_TYPEMASK;
}

// A control the user can act on now: it exists, is enabled, and its dialog is shown.
HWND ActiveControl(HWND dialog, int id) {
    if (!IsWindow(dialog) || !IsWindowVisible(dialog) || !IsWindowEnabled(dialog))
        return nullptr;
    const HWND c = GetDlgItem(dialog, id);
    return c && IsWindowEnabled(c) ? c : nullptr;
}

bool IsTopLevelDialog(HWND window) {
    return ClassOf(window) == L"#32770" && !(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD);
}

void Answer(HWND dialog);

// Runs in the dialog's own modal loop, which shows the dialog once it is idle: the answer waits
// for that.
void CALLBACK AnswerTimer(HWND dialog, UINT, UINT_PTR id, DWORD) {
    if (!IsWindowVisible(dialog))
        return;
    KillTimer(dialog, id);
    Answer(dialog);
}

// A top-level dialog is made: its answer runs from its own modal loop once it shows. (Waiting
// for it to activate instead would wait for ever where the system keeps another program's
// window in front.)
LRESULT CALLBACK WatchDialogs(int code, WPARAM wParam, LPARAM lParam) {
    const auto window = reinterpret_cast<HWND>(wParam);
    if (code != HCBT_CREATEWND || ClassOf(window) != L"#32770")
        return CallNextHookEx(nullptr, code, wParam, lParam);
    State().made.push_back(window);
    const CREATESTRUCTW* made = reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs;
    // The open-file dialog's message box refusing a typed name is its own, not a plug-in's.
    if (!(made->style & WS_CHILD) && !win32::IsMessageBoxPending() &&
        !win32::AcknowledgeOpenFileRefusal(window, made->hwndParent))
        SetTimer(window, kAnswerTimer, 10, &AnswerTimer);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Answer(HWND dialog) {
    int record = -1;
    if (State().recording) {
        State().shown.push_back(
            {win32::TemplateOfWindow(dialog), TextOf(dialog), DialogPicture(dialog), {}});
        record = static_cast<int>(State().shown.size()) - 1;
    }
    DialogAnswer answer;
    if (!State().answers.empty()) {
        answer = std::move(State().answers.front());
        State().answers.pop_front();
    }
    if (answer)
        answer(dialog);
    // Still open: closed as by ESC, and ended by the host when its procedure ignores that.
    if (IsWindow(dialog) && IsWindowVisible(dialog))
        PressEscape(dialog);
    if (IsWindow(dialog) && IsWindowVisible(dialog))
        EndDialog(dialog, IDCANCEL);
    if (record >= 0 && record < static_cast<int>(State().shown.size()) && IsWindow(dialog))
        State().shown[static_cast<size_t>(record)].pictureClosed = DialogPicture(dialog);
}

void SendNotification(HWND control, unsigned code) {
    SendMessageW(GetParent(control), WM_COMMAND,
                 MAKEWPARAM(static_cast<unsigned>(GetDlgCtrlID(control)), code),
                 reinterpret_cast<LPARAM>(control));
}

}  // namespace
}  // namespace hostcore

namespace win32 {

using hostcore::ClassOf;
using hostcore::State;
using hostcore::WatchDialogs;

void WatchModalDialogs() {
    if (!State().hook)
        State().hook = SetWindowsHookExW(WH_CBT, &WatchDialogs, nullptr, GetCurrentThreadId());
}

std::vector<HWND> OpenHostWindows() {
    std::vector<HWND> open;
    for (HWND h : State().made)
        if (IsWindow(h) && ClassOf(h) == L"#32770" &&
            std::find(open.begin(), open.end(), h) == open.end())
            open.push_back(h);
    State().made = open;
    return open;
}

void CloseHostWindows() {
    std::vector<HWND> open = OpenHostWindows();
    for (auto h = open.rbegin(); h != open.rend(); ++h)
        backend::CloseRolloutWindow(*h);
    State().made.clear();
}

}  // namespace win32

namespace hostcore {

// ---- Modal dialogs -----------------------------------------------------------------------

void QueueDialogAnswer(DialogAnswer answer) {
    win32::WatchModalDialogs();
    State().answers.push_back(std::move(answer));
}

void ClearDialogAnswers() {
    State().answers.clear();
}

int PendingDialogAnswers() {
    return static_cast<int>(State().answers.size());
}

// ---- Playing the user ----------------------------------------------------------------------

bool PressButton(HWND dialog, int id) {
    const HWND c = ActiveControl(dialog, id);
    if (!c || ClassOf(c) != L"Button" || ButtonType(c) == BS_GROUPBOX)
        return false;
    SendMessageW(c, BM_CLICK, 0, 0);
    return true;
}

bool TypeText(HWND dialog, int id, const std::wstring& text) {
    const HWND c = ActiveControl(dialog, id);
    if (!c || ClassOf(c) != L"Edit" || (GetWindowLongPtrW(c, GWL_STYLE) & ES_READONLY))
        return false;
    if (const HWND spinner = SpinnerLinkedTo(c)) {
        // The spinner takes a number typed into its edit; anything else leaves both as they were.
        wchar_t* end = nullptr;
        const double value = std::wcstod(text.c_str(), &end);
        if (text.empty() || !end || *end != L'\0' || !std::isfinite(value) ||
            !IsWindowEnabled(spinner))
            return false;
        const float v = static_cast<float>(value);
        SendMessageW(spinner, kSpinnerUserSetsValue, 0, reinterpret_cast<LPARAM>(&v));
        return true;
    }
    // A single-line edit tells its dialog of the new text itself; a multi-line one does not.
    SetWindowTextW(c, text.c_str());
    if (GetWindowLongPtrW(c, GWL_STYLE) & ES_MULTILINE)
        SendNotification(c, EN_CHANGE);
    return true;
}

bool SetSpinner(HWND dialog, int spinnerId, float value) {
    const HWND c = ActiveControl(dialog, spinnerId);
    if (!c || !IsSpinnerWindow(c) || !std::isfinite(value))
        return false;
    SendMessageW(c, kSpinnerUserSetsValue, 0, reinterpret_cast<LPARAM>(&value));
    return true;
}

bool ChooseLine(HWND dialog, int id, int index) {
    const HWND c = ActiveControl(dialog, id);
    if (!c)
        return false;
    const std::wstring kind = ClassOf(c);
    const bool combo = kind == L"ComboBox";
    if (!combo && kind != L"ListBox")
        return false;
    const auto count = SendMessageW(c, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    if (index < 0 || index >= count)
        return false;
    SendMessageW(c, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendNotification(c, combo ? CBN_SELCHANGE : LBN_SELCHANGE);
    return true;
}

bool PressEscape(HWND dialog) {
    if (!IsWindow(dialog) || !IsWindowVisible(dialog) || !IsTopLevelDialog(dialog))
        return false;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    return true;
}

bool MoveWindowTo(HWND window, const RECT& rect) {
    if (!IsWindow(window) || (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD))
        return false;
    return SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, SWP_NOZORDER) != FALSE;
}

// ---- Reading back --------------------------------------------------------------------------

std::vector<HWND> OpenWindows() {
    return win32::OpenHostWindows();
}

int TemplateOf(HWND window) {
    return win32::TemplateOfWindow(window);
}

std::wstring CaptionOf(HWND window) {
    return IsWindow(window) ? TextOf(window) : std::wstring();
}

HWND FindWindowOfTemplate(int templateId) {
    for (HWND h : OpenWindows())
        if (TemplateOf(h) == templateId)
            return h;
    return nullptr;
}

std::wstring ControlText(HWND dialog, int id) {
    const HWND c = GetDlgItem(dialog, id);
    if (!c)
        return {};
    const std::wstring kind = ClassOf(c);
    // A combo box's text is its selected line's, as the headless one shows it.
    if (kind == L"ComboBox" || kind == L"ListBox")
        return {};
    return TextOf(c);
}

bool ControlExists(HWND dialog, int id) {
    return IsWindow(dialog) && GetDlgItem(dialog, id) != nullptr;
}

bool ControlEnabled(HWND dialog, int id) {
    const HWND c = IsWindow(dialog) ? GetDlgItem(dialog, id) : nullptr;
    return c && IsWindowEnabled(c);
}

bool ControlChecked(HWND dialog, int id) {
    return IsWindow(dialog) && IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

ControlKind KindOf(HWND dialog, int id) {
    const HWND c = IsWindow(dialog) ? GetDlgItem(dialog, id) : nullptr;
    return c ? win32::KindOfControl(c) : ControlKind::Static;
}

std::vector<std::wstring> Lines(HWND dialog, int id) {
    std::vector<std::wstring> lines;
    const HWND c = IsWindow(dialog) ? GetDlgItem(dialog, id) : nullptr;
    if (!c)
        return lines;
    const bool combo = ClassOf(c) == L"ComboBox";
    if (!combo && ClassOf(c) != L"ListBox")
        return lines;
    const auto count = SendMessageW(c, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendMessageW(c, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, i, 0);
        std::wstring line(static_cast<size_t>(length < 0 ? 0 : length) + 1, L'\0');
        SendMessageW(c, combo ? CB_GETLBTEXT : LB_GETTEXT, i,
                     reinterpret_cast<LPARAM>(line.data()));
        line.resize(std::wcslen(line.c_str()));
        lines.push_back(line);
    }
    return lines;
}

int SelectedLine(HWND dialog, int id) {
    const HWND c = IsWindow(dialog) ? GetDlgItem(dialog, id) : nullptr;
    if (!c)
        return -1;
    const std::wstring kind = ClassOf(c);
    if (kind != L"ComboBox" && kind != L"ListBox")
        return -1;
    const auto selection = SendMessageW(c, kind == L"ComboBox" ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    return selection < 0 ? -1 : static_cast<int>(selection);
}

LPARAM LineData(HWND dialog, int id, int line) {
    const HWND c = IsWindow(dialog) ? GetDlgItem(dialog, id) : nullptr;
    if (!c || line < 0)
        return 0;
    const bool combo = ClassOf(c) == L"ComboBox";
    const auto data = SendMessageW(c, combo ? CB_GETITEMDATA : LB_GETITEMDATA, line, 0);
    return data == LB_ERR ? 0 : data;
}

float SpinnerValue(HWND dialog, int spinnerId) {
    ISpinnerControl* spin = IsWindow(dialog) ? GetISpinner(GetDlgItem(dialog, spinnerId)) : nullptr;
    return spin ? spin->GetFVal() : 0.0f;
}

float SpinnerMin(HWND dialog, int spinnerId) {
    return win32::SpinnerLimits(IsWindow(dialog) ? GetDlgItem(dialog, spinnerId) : nullptr).min;
}

float SpinnerMax(HWND dialog, int spinnerId) {
    return win32::SpinnerLimits(IsWindow(dialog) ? GetDlgItem(dialog, spinnerId) : nullptr).max;
}

// ---- Pictures and reset ----------------------------------------------------------------------

void RecordDialogPictures(bool on) {
    State().recording = on;
}

std::vector<ShownDialog> TakeShownDialogs() {
    std::vector<ShownDialog> shown = std::move(State().shown);
    State().shown.clear();
    return shown;
}

void ResetWindows() {
    win32::WatchModalDialogs();
    win32::CloseHostWindows();
    const HHOOK hook = State().hook;
    State() = Driver{};
    State().hook = hook;
}

}  // namespace hostcore
