// The host's spinner control on real windows: a narrow window of two arrow buttons beside an
// edit that shows its value. Pressing an arrow steps the value by the spinner's scale (the
// dialog hears CC_SPINNER_BUTTONDOWN, CC_SPINNER_CHANGE for each step, CC_SPINNER_BUTTONUP on
// release); a number typed into the linked edit takes effect on Enter or when the edit loses
// the focus (CC_SPINNER_CHANGE then CC_SPINNER_BUTTONUP), anything else puts the value back.
#include "host/window/win32/SpinnerWindow.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "host/Dialog.h"
#include "host/SpinnerValue.h"
#include "host/window/win32/DialogWindows.h"

namespace {

// Property set on a linked edit that holds the spinner's window handle; EditProc and
// SpinnerLinkedTo use it to get from the edit back to its spinner.
constexpr wchar_t kEditLinkProp[] = L"QuillstreamSpinnerOfEdit";

// The control's state and its ISpinnerControl, one per window, freed with the window.
class WindowSpinner : public ISpinnerControl {
public:
    explicit WindowSpinner(HWND window) : window_(window) {}

    // Converts the int limits to float and forwards them to the float overload.
    void SetLimits(int min, int max, BOOL limitCurrent) override {
        SetLimits(static_cast<float>(min), static_cast<float>(max), limitCurrent);
    }
    // Non-finite limits are ignored and the range stays as it was. Bounds given in either order
    // are sorted, so SetLimits(10, -5) gives min -5 and max 10. With limitCurrent, the current
    // value is stored again under the new range, which also refreshes the edit.
    void SetLimits(float min, float max, BOOL limitCurrent) override {
        if (!std::isfinite(min) || !std::isfinite(max))
            return;
        range_.min = std::fmin(min, max);
        range_.max = std::fmax(min, max);
        if (limitCurrent)
            Store(value_);
    }
    void SetValue(int value, BOOL notify) override { SetValue(static_cast<float>(value), notify); }
    // Goes through Store, so the value is limited and the edit shows it. Only CC_SPINNER_CHANGE is
    // sent, and only when asked; no button messages.
    void SetValue(float value, BOOL notify) override {
        Store(value);
        if (notify)
            Notify(CC_SPINNER_CHANGE, 0);
    }
    // Rounds, then clamps in double before converting, so values beyond int's range are not
    // converted directly: 2.5 gives 3 and 3e9 gives 2147483647.
    int GetIVal() override {
        const double v = std::round(static_cast<double>(value_));
        return static_cast<int>(std::fmax(-2147483648.0, std::fmin(v, 2147483647.0)));
    }
    float GetFVal() override { return value_; }
    // Read by win32::SpinnerLimits.
    SpinnerRange Range() const { return range_; }
    void SetScale(float scale) override { scale_ = scale; }
    // An edit that is not a window is ignored. Unlinking first puts back any earlier edit's
    // procedure, so relinking does not stack subclasses. The property is set before the subclass
    // so that EditProc finds the spinner from its first message. The final Store shows the current
    // value in the new edit, formatted by type.
    void LinkToEdit(HWND edit, EditSpinnerType type) override {
        if (!IsWindow(edit))
            return;
        Unlink();
        edit_ = edit;
        range_.type = type;
        SetPropW(edit, kEditLinkProp, window_);
        editProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
        Store(value_);
    }

    // The user's actions.
    void Step(int direction) {
        // Direction is +1 for up and -1 for down. With value 2 and scale 0.5, up asks for 2.5
        // before limits.
        Store(value_ + static_cast<float>(direction) * scale_);
        Notify(CC_SPINNER_CHANGE, 0);
    }
    // Plays a finished user entry: the change, then the release with TRUE in the high word.
    void UserSets(float value) {
        Store(value);
        Notify(CC_SPINNER_CHANGE, 0);
        Notify(CC_SPINNER_BUTTONUP, TRUE);
    }
    // Goes to the parent dialog. wParam carries the control id in its low word and `high` in its
    // high word. lParam is the object as its ISpinnerControl interface.
    void Notify(UINT msg, unsigned high) {
        SendMessageW(GetParent(window_), msg,
                     MAKEWPARAM(static_cast<unsigned>(GetDlgCtrlID(window_)), high),
                     reinterpret_cast<LPARAM>(static_cast<ISpinnerControl*>(this)));
    }
    // The original procedure is restored only while the edit still exists. The fields are cleared
    // either way, so Store no longer writes to that edit.
    void Unlink() {
        if (edit_ && IsWindow(edit_) && editProc_) {
            SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc_));
            RemovePropW(edit_, kEditLinkProp);
        }
        edit_ = nullptr;
        editProc_ = nullptr;
    }

    // The edit's text was entered: a number sets the spinner, anything else is put back.
    void TakeEditText() {
        // The whole text must parse as a finite number and the spinner must be enabled. Empty
        // text, text such as "3x", or a disabled spinner puts the shown value back. Unchanged
        // text, such as losing the focus without editing, sends nothing.
        wchar_t text[64] = L"";
        GetWindowTextW(edit_, text, 64);
        wchar_t* end = nullptr;
        const double value = std::wcstod(text, &end);
        if (text[0] == L'\0' || !end || *end != L'\0' || !std::isfinite(value) ||
            !IsWindowEnabled(window_)) {
            Store(value_);
            return;
        }
        if (static_cast<float>(value) == value_ && SpinnerText(range_.type, value_) == text)
            return;
        UserSets(static_cast<float>(value));
    }

    // Without the property the edit gets only default handling. Enter is swallowed after taking
    // the text. Losing the focus takes the text and still passes the message on.
    static LRESULT CALLBACK EditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = FromWindow(static_cast<HWND>(GetPropW(edit, kEditLinkProp)));
        if (!self)
            return DefWindowProcW(edit, msg, wParam, lParam);
        const WNDPROC original = self->editProc_;
        if (msg == WM_CHAR && wParam == VK_RETURN) {
            self->TakeEditText();
            return 0;
        }
        if (msg == WM_KILLFOCUS)
            self->TakeEditText();
        return CallWindowProcW(original, edit, msg, wParam, lParam);
    }

    // The pointer that WM_NCCREATE put in the window's extra bytes; null for a null window.
    static WindowSpinner* FromWindow(HWND window) {
        return window ? reinterpret_cast<WindowSpinner*>(GetWindowLongPtrW(window, 0)) : nullptr;
    }

private:
    void Store(float value) {
        value_ = LimitSpinnerValue(range_, value_, value);
        if (edit_ && IsWindow(edit_)) {
            const std::wstring text = SpinnerText(range_.type, value_);
            // Through the edit's own procedure, so that the edit shows it; not a user's change.
            CallWindowProcW(editProc_, edit_, WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>(text.c_str()));
        }
    }

    HWND window_;
    SpinnerRange range_;
    float value_ = 0.0f;
    float scale_ = 1.0f;
    HWND edit_ = nullptr;
    WNDPROC editProc_ = nullptr;
};

// The client area is split at its middle: for a height of 20, the up arrow takes 0–10 and the down
// arrow 10–20. A disabled window draws both arrows inactive.
void DrawArrows(HWND window, HDC dc) {
    RECT r;
    GetClientRect(window, &r);
    const LONG middle = (r.top + r.bottom) / 2;
    const UINT disabled = IsWindowEnabled(window) ? 0 : DFCS_INACTIVE;
    RECT up{r.left, r.top, r.right, middle};
    RECT down{r.left, middle, r.right, r.bottom};
    DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | disabled);
    DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | disabled);
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    DrawArrows(window, dc);
    EndPaint(window, &ps);
}

LRESULT CALLBACK SpinnerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowSpinner* spinner = WindowSpinner::FromWindow(window);
    switch (msg) {
        // The object is made at the first message, so FromWindow works for every later one. The
        // break lets DefWindowProc answer so creation goes on.
        case WM_NCCREATE:
            SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(new WindowSpinner(window)));
            break;
        // This is the window's last message: the edit is unlinked, the object freed and its slot
        // cleared.
        case WM_NCDESTROY:
            if (spinner) {
                spinner->Unlink();
                delete spinner;
                SetWindowLongPtrW(window, 0, 0);
            }
            break;
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_PRINTCLIENT:  // drawn into a picture of its dialog
            DrawArrows(window, reinterpret_cast<HDC>(wParam));
            return 0;
        // Capture makes sure the release comes back here. A press above the middle steps up,
        // otherwise down: with height 20, y 9 steps up and y 10 steps down.
        case WM_LBUTTONDOWN: {
            if (!spinner)
                break;
            RECT r;
            GetClientRect(window, &r);
            SetCapture(window);
            spinner->Notify(CC_SPINNER_BUTTONDOWN, 0);
            spinner->Step(static_cast<short>(HIWORD(lParam)) < (r.bottom - r.top) / 2 ? 1 : -1);
            return 0;
        }
        case WM_LBUTTONUP:
            // Only a press that took the capture here is answered with CC_SPINNER_BUTTONUP.
            if (GetCapture() == window) {
                ReleaseCapture();
                if (spinner)
                    spinner->Notify(CC_SPINNER_BUTTONUP, TRUE);
            }
            return 0;
        // Repaints so the arrows follow the enabled state.
        case WM_ENABLE:
            InvalidateRect(window, nullptr, TRUE);
            break;
        case kSpinnerUserSetsValue:
            // The embedding program plays the user: lParam points at the float value.
            if (spinner && lParam)
                spinner->UserSets(*reinterpret_cast<const float*>(lParam));
            // Answers 1 whenever a spinner exists, even when no value was passed.
            return spinner ? 1 : 0;
        default:
            break;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

}  // namespace

// The extra bytes hold the one WindowSpinner pointer. CS_GLOBALCLASS lets templates of other
// modules in the process name the class.
void RegisterSpinnerClass(HINSTANCE hostModule) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = &SpinnerProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hInstance = hostModule;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kSpinnerClassName;
    RegisterClassW(&wc);
}

// Compares the class name as read into 32 characters.
bool IsSpinnerWindow(HWND window) {
    wchar_t name[32] = L"";
    return window && GetClassNameW(window, name, 32) > 0 &&
           std::wcscmp(name, kSpinnerClassName) == 0;
}

// Null for any window that is not a spinner.
ISpinnerControl* GetISpinner(HWND window) {
    return IsSpinnerWindow(window) ? WindowSpinner::FromWindow(window) : nullptr;
}

// Nothing to do: the object is freed at WM_NCDESTROY.
void ReleaseISpinner(ISpinnerControl*) {
    // The control owns its interface; it goes with the window.
}

HWND SpinnerLinkedTo(HWND edit) {
    return edit ? static_cast<HWND>(GetPropW(edit, kEditLinkProp)) : nullptr;
}

namespace win32 {

// A window that is not a spinner gives an all-zero range.
SpinnerRange SpinnerLimits(HWND spinner) {
    const WindowSpinner* s =
        IsSpinnerWindow(spinner) ? WindowSpinner::FromWindow(spinner) : nullptr;
    return s ? s->Range() : SpinnerRange{0.0f, 0.0f, {}};
}

}  // namespace win32
