// The headless window system: the modules' dialog resources, the table of windows and their
// controls, the window functions the library calls, modal dialogs and the host's spinner.
#include "host/Dialog.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "host/MessageBox.h"
#include "host/SpinnerValue.h"
#include "host/core/UserInput.h"
#include "host/window/DialogResource.h"
#include "host/window/WindowBackend.h"
#include "host/window/headless/WindowSystem.h"

namespace headless::windows {
namespace {

// Keyed by handle value; handles grow with every window made, so the order is the order of
// creation. Never a value the host uses for its main window.
struct Table {
    // The table owns every Window. Erasing an entry frees it, so a pointer from Find is invalid
    // after Close, Erase or CloseAll.
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
    // Each NewHandle adds 4 before handing the value out, so the first handle is `next` plus 4.
    // CloseAll does not reset this counter, so handles are not reused within the process.
    std::uintptr_t next = 0x20000;
};

Table& Windows() {
    static Table table;
    return table;
}

std::uintptr_t Key(HWND handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

HWND NewHandle() {
    Table& t = Windows();
    t.next += 4;
    return reinterpret_cast<HWND>(t.next);
}

void Offset(RECT& r, LONG dx, LONG dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

// Moves a window with everything inside it.
void MoveBy(HWND handle, LONG dx, LONG dy) {
    // Shifts the window's rectangle, then recurses into its controls and panels with the same
    // offset. The handle lists are copied into `inside` before the recursion.
    Window* w = Find(handle);
    if (!w)
        return;
    Offset(w->rect, dx, dy);
    const std::vector<HWND> inside = [&] {
        std::vector<HWND> all = w->controls;
        all.insert(all.end(), w->children.begin(), w->children.end());
        return all;
    }();
    for (HWND h : inside)
        MoveBy(h, dx, dy);
}

// Makes one control of a dialog and puts it in the table. The control takes its module and
// template id from the dialog, and it is enabled unless its style has WS_DISABLED. Its position is
// the dialog's top-left, plus the caption height on the y axis, plus its template units converted
// to pixels. For example, x = 10 units adds 15 pixels, and y = 8 units adds 13. The caller adds
// the returned handle to the dialog's controls.
HWND AddControl(Window& dialog, const ControlTemplate& c, int captionHeight) {
    auto control = std::make_unique<Window>();
    control->handle = NewHandle();
    control->parent = dialog.handle;
    control->role = Role::Control;
    control->module = dialog.module;
    control->templateId = dialog.templateId;
    control->id = c.id;
    control->kind = c.kind;
    control->style = c.style;
    control->text = c.text ? c.text : L"";
    control->enabled = (c.style & WS_DISABLED) == 0;
    const LONG left = dialog.rect.left + UnitsToPixelsX(c.x);
    const LONG top = dialog.rect.top + captionHeight + UnitsToPixelsY(c.y);
    control->rect = {left, top, left + UnitsToPixelsX(c.width), top + UnitsToPixelsY(c.height)};
    const HWND handle = control->handle;
    Windows().windows[Key(handle)] = std::move(control);
    return handle;
}

// Removes the handle from its parent's panel list only. A parent's `controls` list is left as it
// is.
void Detach(HWND handle) {
    Window* w = Find(handle);
    if (!w)
        return;
    if (Window* parent = Find(w->parent)) {
        auto& kids = parent->children;
        kids.erase(std::remove(kids.begin(), kids.end(), handle), kids.end());
    }
}

// The handle lists are copied before the entry is erased, because erasing frees `w`. The controls
// and panels are then erased recursively.
void Erase(HWND handle) {
    Window* w = Find(handle);
    if (!w)
        return;
    std::vector<HWND> inside = w->controls;
    inside.insert(inside.end(), w->children.begin(), w->children.end());
    Windows().windows.erase(Key(handle));
    for (HWND h : inside)
        Erase(h);
}

// WM_DESTROY to a window and then to its child dialogs, as the window system destroys them.
void SendDestroy(HWND handle) {
    // The parent gets WM_DESTROY before its panels. The panel list is copied first, since a
    // handler may change it. If the window closed itself during the message, its panels get none.
    Send(handle, WM_DESTROY, 0, 0);
    if (Window* w = Find(handle)) {
        const std::vector<HWND> children = w->children;
        for (HWND child : children)
            SendDestroy(child);
    }
}

// Only check boxes and radio buttons hold a checked state. Push buttons are not included.
bool IsButtonKind(ControlKind k) {
    return k == ControlKind::CheckBox || k == ControlKind::RadioButton;
}

// Answers the list messages of combo and list boxes. A message from the other family answers the
// error, for example LB_GETCOUNT sent to a combo box. The index is read from wParam as signed, so
// a WPARAM of -1 is -1. Messages not listed answer 0.
LRESULT ListMessage(Window& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool combo = c.kind == ControlKind::ComboBox;
    const LRESULT err = combo ? CB_ERR : LB_ERR;
    const auto count = static_cast<LRESULT>(c.lines.size());
    const auto index = static_cast<LRESULT>(static_cast<INT_PTR>(wParam));
    const bool inRange = index >= 0 && index < count;
    switch (msg) {
        case CB_ADDSTRING:
        case LB_ADDSTRING: {
            if ((msg == CB_ADDSTRING) != combo)
                return err;
            const auto* text = reinterpret_cast<const wchar_t*>(lParam);
            if (!text)
                return err;
            c.lines.push_back({text, 0});
            // The new line's index is the old count. With two lines, an add returns 2.
            return count;
        }
        case CB_GETCOUNT:
        case LB_GETCOUNT:
            return (msg == CB_GETCOUNT) == combo ? count : err;
        case CB_GETCURSEL:
        case LB_GETCURSEL:
            if ((msg == CB_GETCURSEL) != combo)
                return err;
            // The error is returned while nothing is selected.
            return c.selection >= 0 ? c.selection : err;
        case CB_RESETCONTENT:
        case LB_RESETCONTENT:
            if ((msg == CB_RESETCONTENT) != combo)
                return err;
            c.lines.clear();
            c.selection = -1;
            return 0;
        case CB_SETCURSEL:
        case LB_SETCURSEL:
            if ((msg == CB_SETCURSEL) != combo)
                return err;
            // -1 or a line that is not there clears the selection and answers the error.
            c.selection = inRange ? static_cast<int>(index) : -1;
            return inRange ? index : err;
        case LB_GETITEMDATA:
            // Item data exists only on list boxes. Combo boxes and indexes out of range answer the
            // error.
            return !combo && inRange ? c.lines[static_cast<size_t>(index)].data : err;
        case LB_SETITEMDATA:
            if (combo || !inRange)
                return err;
            c.lines[static_cast<size_t>(index)].data = lParam;
            return 0;
        default:
            return 0;
    }
}

// Only lists and check or radio buttons act on messages. BM_SETCHECK with any value other than
// BST_CHECKED unchecks, BST_INDETERMINATE included. No notification is sent.
LRESULT ControlMessage(Window& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (c.kind) {
        case ControlKind::ComboBox:
        case ControlKind::ListBox:
            return ListMessage(c, msg, wParam, lParam);
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            if (msg == BM_GETCHECK)
                return c.checked ? BST_CHECKED : BST_UNCHECKED;
            if (msg == BM_SETCHECK)
                c.checked = wParam == BST_CHECKED;
            return 0;
        default:
            return 0;
    }
}

// Pictures of the screen: a main window that fills it.
constexpr RECT kScreen{0, 0, 1920, 1080};

}  // namespace

// Horizontal dialog units times 3/2, rounded half away from zero. For example, 5 gives (15 + 1) /
// 2 = 8, and -5 gives -8.
int UnitsToPixelsX(int units) {
    return (units * 3 + (units < 0 ? -1 : 1)) / 2;
}

// Vertical dialog units times 13/8, rounded to the nearest. For example, 8 gives (104 + 4) / 8 =
// 13, 3 gives 43 / 8 = 5, and -3 gives -43 / 8 = -5.
int UnitsToPixelsY(int units) {
    return (units * 13 + (units < 0 ? -4 : 4)) / 8;
}

// A window's rectangle includes this caption height, and its controls are placed below it.
int CaptionHeight(Role role) {
    switch (role) {
        case Role::Modal:
        case Role::OpenFile:
            return 24;
        case Role::Rollout:
            return 18;
        default:
            return 0;
    }
}

RECT ScreenRect() {
    return kScreen;
}

// Null for a null handle or one the table does not hold. The host's main window is never in the
// table.
Window* Find(HWND handle) {
    if (!handle)
        return nullptr;
    auto& windows = Windows().windows;
    auto it = windows.find(Key(handle));
    return it == windows.end() ? nullptr : it->second.get();
}

// Searches only the dialog's own controls and returns the first with the id. A control handle
// passed as the dialog gives null. The controls of a panel are not found through its parent.
Window* FindControl(HWND dialog, int id) {
    Window* w = Find(dialog);
    if (!w || w->IsControl())
        return nullptr;
    for (HWND h : w->controls)
        if (Window* c = Find(h); c && c->id == id)
            return c;
    return nullptr;
}

// Makes a window from its template. The window goes into the table before its controls, so its
// handle is lower than theirs. Its size is the template's converted width by the caption plus the
// converted height. Only a panel joins its parent's children, so modal dialogs are neither moved
// nor erased with their owner.
HWND Create(const DialogTemplate& tmpl, HINSTANCE module, Role role, HWND parent, POINT topLeft,
            Procedure proc) {
    auto w = std::make_unique<Window>();
    w->handle = NewHandle();
    w->parent = parent;
    w->role = role;
    w->module = module;
    w->templateId = tmpl.id;
    w->text = tmpl.caption ? tmpl.caption : L"";
    w->proc = std::move(proc);
    const int caption = CaptionHeight(role);
    w->rect = {topLeft.x, topLeft.y, topLeft.x + UnitsToPixelsX(tmpl.width),
               topLeft.y + caption + UnitsToPixelsY(tmpl.height)};
    Window& dialog = *w;
    const HWND handle = w->handle;
    Windows().windows[Key(handle)] = std::move(w);
    // A template with a null controls pointer makes a window with no controls.
    for (std::size_t i = 0; tmpl.controls && i < tmpl.controlCount; ++i)
        dialog.controls.push_back(AddControl(dialog, tmpl.controls[i], caption));
    if (Window* p = Find(parent); p && role == Role::Panel)
        p->children.push_back(handle);
    return handle;
}

// The destroy messages go first, while the whole tree is still in the table. Then the window
// leaves its parent's panel list, and then it is erased with everything inside it.
void Close(HWND handle, bool sendDestroy) {
    if (!Find(handle))
        return;
    if (sendDestroy)
        SendDestroy(handle);
    Detach(handle);
    Erase(handle);
}

// The handles are collected first, because Close changes the map. Panels are not closed on their
// own here; a panel inside a closed window is erased with it. Close ignores a handle that is
// already gone.
void CloseWindowsOf(HINSTANCE module) {
    std::vector<HWND> doomed;
    for (const auto& [key, w] : Windows().windows)
        if (!w->IsControl() && w->module == module && w->role != Role::Panel)
            doomed.push_back(w->handle);
    for (HWND h : doomed)
        Close(h, true);
}

// Drops every window without sending WM_DESTROY, so no procedure runs.
void CloseAll() {
    Windows().windows.clear();
}

// Key order is creation order. Ended dialogs that are still in the table are included.
std::vector<HWND> TopWindows() {
    std::vector<HWND> open;
    for (const auto& [key, w] : Windows().windows)
        if (!w->IsControl())
            open.push_back(w->handle);
    return open;
}

// Answers 0 when the window is missing or has no procedure.
INT_PTR Send(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(handle);
    if (!w || !w->proc)
        return 0;
    // A copy: the procedure may close its own window.
    const Procedure proc = w->proc;
    return proc(handle, msg, wParam, lParam);
}

// WM_COMMAND goes to the control's parent, with the id in the low word, the code in the high word
// and the control's handle as lParam.
void SendCommand(HWND control, unsigned code) {
    Window* c = Find(control);
    if (!c)
        return;
    const HWND dialog = c->parent;
    Send(dialog, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(c->id), code),
         reinterpret_cast<LPARAM>(control));
}

// LimitSpinnerValue is given the limits, the old value and the new value. The result is stored,
// and a linked edit's text is rewritten directly, without EN_CHANGE.
void SetSpinnerValue(Window& spinner, float value) {
    Spinner& s = spinner.spinner;
    s.value = LimitSpinnerValue({s.min, s.max, s.type}, s.value, value);
    if (Window* edit = Find(s.edit))
        edit->text = SpinnerText(s.type, s.value);
}

}  // namespace headless::windows

using namespace headless::windows;

namespace {

// A numbered resource name is the number itself carried in the pointer's value.
int ResourceId(const wchar_t* name) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    // Only numbered resources; a name above the 16-bit range is a string, which no module uses.
    return value <= 0xFFFFu ? static_cast<int>(value) : -1;
}

// A null handle never counts as the main window.
bool IsMainWindow(HWND window) {
    return window && window == backend::MainWindow();
}

// A new modal dialog opens over its owner's top-left corner (the screen's for the main window).
POINT OwnerTopLeft(HWND parent) {
    if (const Window* p = Find(parent))
        return {p->rect.left, p->rect.top};
    // The main window is not in the table, so dialogs it owns open 40 pixels in from the screen's
    // top-left.
    return {ScreenRect().left + 40, ScreenRect().top + 40};
}

// Keeps only the spinner's handle and looks the window up on each call. Once the spinner is
// closed, setters do nothing and getters return 0.
class HostSpinner : public ISpinnerControl {
public:
    explicit HostSpinner(HWND window) : window_(window) {}
    void SetLimits(int min, int max, BOOL limitCurrent) override {
        SetLimits(static_cast<float>(min), static_cast<float>(max), limitCurrent);
    }
    void SetLimits(float min, float max, BOOL limitCurrent) override {
        Window* w = Find(window_);
        // Non-finite limits are ignored. Reversed limits are swapped, so SetLimits(10, 0) gives a
        // minimum of 0 and a maximum of 10.
        if (!w || !std::isfinite(min) || !std::isfinite(max))
            return;
        w->spinner.min = std::min(min, max);
        w->spinner.max = std::max(min, max);
        // With `limitCurrent`, the current value is limited again to the new range, and the linked
        // edit's text is refreshed.
        if (limitCurrent)
            SetSpinnerValue(*w, w->spinner.value);
    }
    void SetValue(int value, BOOL notify) override { SetValue(static_cast<float>(value), notify); }
    void SetValue(float value, BOOL notify) override {
        Window* w = Find(window_);
        if (!w)
            return;
        // With `notify`, only CC_SPINNER_CHANGE is sent, with this object as lParam. No button-up
        // message follows.
        SetSpinnerValue(*w, value);
        if (notify)
            Send(w->parent, CC_SPINNER_CHANGE, MAKEWPARAM(static_cast<unsigned>(w->id), 0),
                 reinterpret_cast<LPARAM>(this));
    }
    int GetIVal() override {
        const Window* w = Find(window_);
        if (!w)
            return 0;
        // Rounds half away from zero and clamps to the int range. For example, 2.5 gives 3, and
        // 1e12 gives 2147483647.
        const double v = std::round(static_cast<double>(w->spinner.value));
        return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
    }
    float GetFVal() override {
        const Window* w = Find(window_);
        return w ? w->spinner.value : 0.0f;
    }
    // The scale is stored and nothing else here reads it.
    void SetScale(float scale) override {
        if (Window* w = Find(window_))
            w->spinner.scale = scale;
    }
    // Only edit controls can be linked, and a new link replaces the old one. The value is applied
    // again so the edit shows it at once.
    void LinkToEdit(HWND edit, EditSpinnerType type) override {
        Window* w = Find(window_);
        const Window* e = Find(edit);
        if (!w || !e || e->kind != ControlKind::Edit)
            return;
        w->spinner.edit = edit;
        w->spinner.type = type;
        SetSpinnerValue(*w, w->spinner.value);
    }

private:
    HWND window_;
};

}  // namespace

// ---- Resources ---------------------------------------------------------------------------------

void CloseModuleWindows(HINSTANCE module) {
    // The windows' procedures belong to the module that goes: close them while it is still
    // loaded, then forget its templates (another binary may load at the same address).
    CloseWindowsOf(module);
    ForgetModuleTemplates(module);
}

// ---- Modal dialogs -------------------------------------------------------------------------

INT_PTR DialogBoxParamW(HINSTANCE module, const wchar_t* templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam) {
    // Answers -1 when the module has no such numbered template. Otherwise it creates the dialog,
    // sends WM_INITDIALOG with `initParam` as lParam, and returns whatever RunModal returns.
    const DialogTemplate* tmpl = FindDialogResource(module, ResourceId(templateName));
    if (!tmpl)
        return -1;
    Procedure procedure;
    // Without a procedure, the dialog gets no messages, and Send answers 0.
    if (proc)
        procedure = [proc](HWND h, UINT m, WPARAM w, LPARAM l) { return proc(h, m, w, l); };
    const HWND dialog =
        Create(*tmpl, module, Role::Modal, parent, OwnerTopLeft(parent), std::move(procedure));
    Send(dialog, WM_INITDIALOG, 0, initParam);
    return RunModal(dialog);
}

// Only marks the dialog as ended with its result. The window stays in the table until RunModal
// closes it.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* w = Find(dialog);
    if (!w || (w->role != Role::Modal && w->role != Role::OpenFile))
        return FALSE;
    w->ended = true;
    w->result = result;
    return TRUE;
}

// ---- Windows and controls ------------------------------------------------------------------

HWND GetDlgItem(HWND dialog, int id) {
    const Window* c = FindControl(dialog, id);
    return c ? c->handle : nullptr;
}

// Answers 0 for a window that is not a control.
int GetDlgCtrlID(HWND control) {
    const Window* c = Find(control);
    return c && c->IsControl() ? c->id : 0;
}

HWND GetParent(HWND window) {
    const Window* w = Find(window);
    return w ? w->parent : nullptr;
}

// The main window counts as a window even though the table does not hold it.
BOOL IsWindow(HWND window) {
    return Find(window) || IsMainWindow(window) ? TRUE : FALSE;
}

namespace {

// A rich edit keeps each line break as the end of a paragraph and gives its text back with
// "\r\n" at each, whether it was given "\n", "\r" or "\r\n".
std::wstring RichEditText(const wchar_t* text) {
    // For example, "a\r\nb\rc\n" becomes "a\r\nb\r\nc\r\n".
    std::wstring out;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L'\r' && c[1] == L'\n')
            continue;  // the "\n" that follows ends the line
        if (*c == L'\r' || *c == L'\n')
            out += L"\r\n";
        else
            out += *c;
    }
    return out;
}

}  // namespace

BOOL SetWindowTextW(HWND window, const wchar_t* text) {
    Window* w = Find(window);
    if (!w)
        return FALSE;
    // A null text clears the window. A rich edit's line breaks are normalised to "\r\n".
    w->text = !text                                                ? L""
              : w->IsControl() && w->kind == ControlKind::RichEdit ? RichEditText(text)
                                                                   : text;
    // As the system's single-line edit does, it tells its dialog of the new text; a multi-line
    // one set through its text does not.
    if (w->IsControl() && w->kind == ControlKind::Edit && !(w->style & ES_MULTILINE))
        SendCommand(window, EN_CHANGE);
    return TRUE;
}

int GetWindowTextW(HWND window, wchar_t* buffer, int max) {
    // The return value counts the characters copied. `max` includes the terminator, so the text
    // "abcd" with a max of 3 copies "ab" and returns 2.
    if (!buffer || max <= 0)
        return 0;
    buffer[0] = L'\0';
    const Window* w = Find(window);
    if (!w)
        return 0;
    // If the last unit kept would be a high surrogate whose pair was cut off, one unit fewer is
    // copied.
    size_t n = std::min(w->text.size(), static_cast<size_t>(max - 1));
    // Never half of a UTF-16 pair.
    if (n > 0 && n < w->text.size() && sizeof(wchar_t) == 2 && w->text[n - 1] >= 0xD800 &&
        w->text[n - 1] <= 0xDBFF)
        --n;
    std::copy_n(w->text.data(), n, buffer);
    buffer[n] = L'\0';
    return static_cast<int>(n);
}

// Counts wchar_t units, so a UTF-16 pair counts as two.
int GetWindowTextLengthW(HWND window) {
    const Window* w = Find(window);
    return w ? static_cast<int>(w->text.size()) : 0;
}

// A missing control gives a null handle, which SetWindowTextW answers with FALSE.
BOOL SetDlgItemTextW(HWND dialog, int id, const wchar_t* text) {
    return SetWindowTextW(GetDlgItem(dialog, id), text);
}

BOOL EnableWindow(HWND window, BOOL enable) {
    Window* w = Find(window);
    if (!w)
        return FALSE;
    // Returns TRUE when the window was disabled before the call.
    const BOOL wasDisabled = w->enabled ? FALSE : TRUE;
    w->enabled = enable != FALSE;
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    const Window* w = Find(window);
    return w && w->enabled ? TRUE : FALSE;
}

// A control's messages are answered by its own state, and no procedure is called. Other windows
// get the message through their procedure.
LRESULT SendMessageW(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    if (!w)
        return 0;
    if (w->IsControl())
        return ControlMessage(*w, msg, wParam, lParam);
    return Send(window, msg, wParam, lParam);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, msg, wParam, lParam) : 0;
}

// Only check boxes and radio buttons can be set. BST_INDETERMINATE unchecks. The other radios of
// the run are left as they are, and no notification is sent.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    Window* c = FindControl(dialog, id);
    if (!c || !IsButtonKind(c->kind))
        return FALSE;
    c->checked = check == BST_CHECKED;
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    const Window* c = FindControl(dialog, id);
    return c && IsButtonKind(c->kind) && c->checked ? BST_CHECKED : BST_UNCHECKED;
}

// Every check box or radio button with an id in [first, last] is checked only if its id equals
// `check`. The call answers TRUE even when no control matches.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    Window* d = Find(dialog);
    if (!d || d->IsControl())
        return FALSE;
    for (HWND h : d->controls) {
        Window* c = Find(h);
        if (c && IsButtonKind(c->kind) && c->id >= first && c->id <= last)
            c->checked = c->id == check;
    }
    return TRUE;
}

// Only DWLP_USER and GWLP_USERDATA have slots. Any other index stores nothing and answers 0.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    Window* w = Find(window);
    if (!w)
        return 0;
    LONG_PTR* slot = index == DWLP_USER       ? &w->user
                     : index == GWLP_USERDATA ? &w->userData
                                              : nullptr;
    if (!slot)
        return 0;
    const LONG_PTR previous = *slot;
    *slot = value;
    return previous;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    const Window* w = Find(window);
    if (!w)
        return 0;
    return index == DWLP_USER ? w->user : index == GWLP_USERDATA ? w->userData : 0;
}

// The main window reports the whole screen.
BOOL GetWindowRect(HWND window, RECT* rect) {
    if (!rect)
        return FALSE;
    if (IsMainWindow(window)) {
        *rect = ScreenRect();
        return TRUE;
    }
    const Window* w = Find(window);
    if (!w)
        return FALSE;
    *rect = w->rect;
    return TRUE;
}

// Moving comes first, through MoveBy, so the window's controls and panels follow it. Then the size
// is set, with negative sizes clamped to 0. The insert-after window and any flag other than
// SWP_NOMOVE and SWP_NOSIZE are ignored. The window is looked up again before sizing.
BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Find(window);
    if (!w)
        return FALSE;
    if (!(flags & SWP_NOMOVE))
        MoveBy(window, x - w->rect.left, y - w->rect.top);
    w = Find(window);
    if (w && !(flags & SWP_NOSIZE)) {
        w->rect.right = w->rect.left + std::max(cx, 0);
        w->rect.bottom = w->rect.top + std::max(cy, 0);
    }
    return TRUE;
}

// A missing parent means the screen is used. For example, a window 300 pixels wide on the
// 1920-pixel screen goes to x = 810. The main window itself cannot be placed, since SetWindowPos
// fails for it.
void CenterWindow(HWND window, HWND parent) {
    RECT self{};
    if (!GetWindowRect(window, &self))
        return;
    RECT around{};
    if (!GetWindowRect(parent, &around))
        around = ScreenRect();
    const LONG width = self.right - self.left, height = self.bottom - self.top;
    const LONG x = around.left + ((around.right - around.left) - width) / 2;
    const LONG y = around.top + ((around.bottom - around.top) - height) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// ---- Spinners ------------------------------------------------------------------------------

ISpinnerControl* GetISpinner(HWND window) {
    // Each call returns a new object, which the caller must hand back to ReleaseISpinner. It
    // answers null for anything but a spinner control.
    const Window* w = Find(window);
    if (!w || w->kind != ControlKind::Spinner || !w->IsControl())
        return nullptr;
    return new HostSpinner(window);
}

void ReleaseISpinner(ISpinnerControl* spinner) {
    delete spinner;
}
