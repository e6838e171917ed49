// The embedding program's side of the headless window system: the queue of answers that play
// the user in modal dialogs, the user's actions on any open window, what the windows show, and
// the record of the modal dialogs shown.
#include "host/core/UserInput.h"

#include <cmath>
#include <cwchar>
#include <deque>

#include "host/MessageBox.h"
#include "host/window/headless/WindowSystem.h"

namespace hostcore {
namespace {

using headless::windows::Find;
using headless::windows::FindControl;
using headless::windows::Role;
using headless::windows::Window;

// Holds the driver's state. The answers queue is taken from the front, one answer for each modal
// dialog RunModal shows. `recording` decides whether RunModal adds a record to `shown`. `shown`
// keeps the records until TakeShownDialogs moves them out.
struct Driver {
    std::deque<DialogAnswer> answers;
    bool recording = false;
    std::vector<ShownDialog> shown;
};

// One Driver for the whole process, made on first use. ResetWindows replaces it with a
// default-constructed Driver.
Driver& State() {
    static Driver driver;
    return driver;
}

// A control the user can act on now: it exists, is enabled, and its dialog is still open.
Window* ActiveControl(HWND dialog, int id) {
    // A dialog that has ended but is still in the table takes no more user actions. The same holds
    // for a dialog that is disabled.
    const Window* d = Find(dialog);
    if (!d || d->ended || !d->enabled)
        return nullptr;
    Window* c = FindControl(dialog, id);
    return c && c->enabled ? c : nullptr;
}

// Checks `radio` and unchecks the other radio buttons of its run. If the button has no parent
// dialog in the table, nothing changes.
void CheckRadio(Window& radio) {
    Window* dialog = Find(radio.parent);
    if (!dialog)
        return;
    // The run of radio buttons around this one; WS_GROUP starts a new run.
    std::vector<Window*> group;
    // Becomes true once the run being collected holds `radio`. The run that ends after that point
    // is the one that gets changed.
    bool mine = false;
    for (HWND h : dialog->controls) {
        Window* c = Find(h);
        if (!c)
            continue;
        const bool isRadio = c->kind == ControlKind::RadioButton;
        // A control that is not a radio button ends the run, and so does a radio button with
        // WS_GROUP. The grouped radio is then pushed as the first of the new run. Example:
        // controls A (radio, WS_GROUP), B (radio), C (static), D (radio). Pressing B collects A
        // and B, and the loop stops at C. A is unchecked, B is checked and D keeps its state.
        if (!isRadio || (c->style & WS_GROUP)) {
            if (mine)
                break;
            group.clear();
        }
        if (isRadio) {
            group.push_back(c);
            mine = mine || c == &radio;
        }
    }
    for (Window* c : group)
        c->checked = c == &radio;
}

// Finds the first spinner in the edit's dialog that LinkToEdit tied to this edit. `*spinner` is
// written only when one is found.
bool IsSpinnerEdit(const Window& edit, Window** spinner) {
    const Window* dialog = Find(edit.parent);
    if (!dialog)
        return false;
    for (HWND h : dialog->controls) {
        Window* c = Find(h);
        if (c && c->kind == ControlKind::Spinner && c->spinner.edit == edit.handle) {
            *spinner = c;
            return true;
        }
    }
    return false;
}

// The spinner's value set as the user sets it: the value, then the change and the button-up
// messages (lParam: the spinner's interface, valid during the message).
void UserSetsSpinner(Window& spinner, float value) {
    // The handle, dialog and id are copied before any message is sent, because the dialog's
    // procedure may close the spinner while handling the change.
    const HWND handle = spinner.handle;
    const HWND dialog = spinner.parent;
    const auto id = static_cast<unsigned>(spinner.id);
    headless::windows::SetSpinnerValue(spinner, value);
    // Each call gets a fresh interface object, which is released after both messages. The lParam
    // pointer is therefore only usable while the message is being handled.
    ISpinnerControl* control = GetISpinner(handle);
    headless::windows::Send(dialog, CC_SPINNER_CHANGE, MAKEWPARAM(id, 0),
                            reinterpret_cast<LPARAM>(control));
    // The button-up message goes out only if the spinner still exists after the change message.
    if (Find(handle))
        headless::windows::Send(dialog, CC_SPINNER_BUTTONUP, MAKEWPARAM(id, TRUE),
                                reinterpret_cast<LPARAM>(control));
    ReleaseISpinner(control);
}

// The index of the record made of the dialog as the user was handed it; -1 when not recording.
int RecordOpened(HWND dialog) {
    // `w` is not checked for null. RunModal calls this only after finding the dialog. The closed
    // picture is left empty here and filled in by RunModal.
    if (!State().recording)
        return -1;
    const Window* w = Find(dialog);
    State().shown.push_back({w->templateId, w->text, DialogPicture(dialog), {}});
    return static_cast<int>(State().shown.size()) - 1;
}

}  // namespace

// ---- Modal dialogs -----------------------------------------------------------------------

void QueueDialogAnswer(DialogAnswer answer) {
    // Answers are consumed in the order they are queued, one per modal dialog shown.
    State().answers.push_back(std::move(answer));
}

void ClearDialogAnswers() {
    State().answers.clear();
}

// Answers still queued after a test mean fewer modal dialogs were shown than expected.
int PendingDialogAnswers() {
    return static_cast<int>(State().answers.size());
}

}  // namespace hostcore

namespace headless::windows {

using namespace hostcore;

// Runs a modal dialog to its end. It records the dialog, pops one answer and runs it. If the
// dialog is still open, it presses Escape. If it is still open after that, it ends with IDCANCEL.
// Finally it records the closed picture, closes the dialog with WM_DESTROY and returns its result.
// The window is looked up again after each step, because an answer or the procedure may have
// closed it.
INT_PTR RunModal(HWND dialog) {
    Window* w = Find(dialog);
    if (!w)
        return 0;
    // A dialog that ended while it initialised was never shown to the user.
    if (!w->ended) {
        const int record = RecordOpened(dialog);
        DialogAnswer answer;
        // With no answer queued, `answer` stays empty and is skipped. The dialog then goes
        // straight to Escape.
        if (!State().answers.empty()) {
            answer = std::move(State().answers.front());
            State().answers.pop_front();
        }
        if (answer)
            answer(dialog);
        // Escape only sends IDCANCEL to the procedure. A procedure that ignores it is ended with
        // IDCANCEL on the next step.
        if ((w = Find(dialog)) && !w->ended)
            PressEscape(dialog);
        if ((w = Find(dialog)) && !w->ended)
            EndDialog(dialog, IDCANCEL);
        // The record may have been taken meanwhile (by an answer).
        if (record >= 0 && record < static_cast<int>(State().shown.size()) && Find(dialog))
            State().shown[static_cast<size_t>(record)].pictureClosed = DialogPicture(dialog);
    }
    w = Find(dialog);
    if (!w)
        return 0;
    const INT_PTR result = w->result;
    // Close sends WM_DESTROY to the dialog and its panels before the window leaves the table. The
    // result is read before that, since `w` is freed by the close.
    Close(dialog, true);
    return result;
}

}  // namespace headless::windows

namespace hostcore {

// ---- Playing the user ----------------------------------------------------------------------

bool PressButton(HWND dialog, int id) {
    // A check box is toggled before BN_CLICKED is sent, and a radio button checks its run before
    // it. Push buttons only send the notification. Any other kind is refused and nothing is sent.
    Window* c = ActiveControl(dialog, id);
    if (!c)
        return false;
    switch (c->kind) {
        case ControlKind::CheckBox:
            c->checked = !c->checked;
            break;
        case ControlKind::RadioButton:
            CheckRadio(*c);
            break;
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            break;
        default:
            return false;
    }
    headless::windows::SendCommand(c->handle, BN_CLICKED);
    return true;
}

bool TypeText(HWND dialog, int id, const std::wstring& text) {
    Window* c = ActiveControl(dialog, id);
    // Read-only edits are refused, just as the user could not type into them.
    if (!c || c->kind != ControlKind::Edit || (c->style & ES_READONLY))
        return false;
    Window* spinner = nullptr;
    if (IsSpinnerEdit(*c, &spinner)) {
        // The spinner takes a number typed into its edit; anything else leaves both as they were.
        wchar_t* end = nullptr;
        // The whole text must parse as one finite number. "2.5" sets the spinner to 2.5, which
        // SetSpinnerValue then limits to its range. "2.5cm" stops `end` at 'c' and is refused.
        // Empty text and a disabled spinner are refused too.
        const double value = std::wcstod(text.c_str(), &end);
        if (text.empty() || !end || *end != L'\0' || !std::isfinite(value) || !spinner->enabled)
            return false;
        UserSetsSpinner(*spinner, static_cast<float>(value));
        return true;
    }
    // A plain edit takes the text as it is, then tells its dialog with EN_CHANGE.
    c->text = text;
    headless::windows::SendCommand(c->handle, EN_CHANGE);
    return true;
}

bool SetSpinner(HWND dialog, int spinnerId, float value) {
    Window* c = ActiveControl(dialog, spinnerId);
    // Infinite and NaN values are refused. Finite ones are limited to the spinner's range by
    // SetSpinnerValue.
    if (!c || c->kind != ControlKind::Spinner || !std::isfinite(value))
        return false;
    UserSetsSpinner(*c, value);
    return true;
}

bool ChooseLine(HWND dialog, int id, int index) {
    Window* c = ActiveControl(dialog, id);
    if (!c || (c->kind != ControlKind::ComboBox && c->kind != ControlKind::ListBox))
        return false;
    if (index < 0 || index >= static_cast<int>(c->lines.size()))
        return false;
    // The selection is set before the notification, so the procedure reads the new line when it
    // handles it.
    c->selection = index;
    headless::windows::SendCommand(
        c->handle, c->kind == ControlKind::ComboBox ? CBN_SELCHANGE : LBN_SELCHANGE);
    return true;
}

bool PressEscape(HWND dialog) {
    const Window* d = Find(dialog);
    // Only modal and open-file dialogs answer Escape. The click is sent with lParam 0 and does not
    // end the dialog itself; the procedure decides what to do.
    if (!d || d->ended || (d->role != Role::Modal && d->role != Role::OpenFile))
        return false;
    headless::windows::Send(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return true;
}

bool MoveWindowTo(HWND window, const RECT& rect) {
    const Window* w = Find(window);
    // Controls are refused. The rectangle is turned into a position and size, and SetWindowPos
    // moves the window's controls and panels along with it.
    if (!w || w->IsControl())
        return false;
    return SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, SWP_NOZORDER) != FALSE;
}

// ---- Reading back --------------------------------------------------------------------------

std::vector<HWND> OpenWindows() {
    // Every window in the table that is not a control, in creation order. This includes panels.
    return headless::windows::TopWindows();
}

int TemplateOf(HWND window) {
    const Window* w = Find(window);
    return w && !w->IsControl() ? w->templateId : 0;
}

std::wstring CaptionOf(HWND window) {
    const Window* w = Find(window);
    return w && !w->IsControl() ? w->text : std::wstring();
}

HWND FindWindowOfTemplate(int templateId) {
    // The first match in creation order. Open-file windows are skipped even when their template
    // matches.
    for (HWND h : OpenWindows())
        if (TemplateOf(h) == templateId && Find(h)->role != Role::OpenFile)
            return h;
    return nullptr;
}

std::wstring ControlText(HWND dialog, int id) {
    const Window* c = FindControl(dialog, id);
    return c ? c->text : std::wstring();
}

bool ControlExists(HWND dialog, int id) {
    return FindControl(dialog, id) != nullptr;
}

bool ControlEnabled(HWND dialog, int id) {
    const Window* c = FindControl(dialog, id);
    return c && c->enabled;
}

bool ControlChecked(HWND dialog, int id) {
    const Window* c = FindControl(dialog, id);
    return c && c->checked;
}

ControlKind KindOf(HWND dialog, int id) {
    const Window* c = FindControl(dialog, id);
    // A missing control reads as Static, the same as a real static control. ControlExists tells
    // the two apart.
    return c ? c->kind : ControlKind::Static;
}

std::vector<std::wstring> Lines(HWND dialog, int id) {
    std::vector<std::wstring> lines;
    if (const Window* c = FindControl(dialog, id))
        for (const headless::windows::Line& line : c->lines)
            lines.push_back(line.text);
    return lines;
}

int SelectedLine(HWND dialog, int id) {
    const Window* c = FindControl(dialog, id);
    // -1 when the control is missing. For kinds that are not lists, it returns whatever the
    // selection field holds.
    return c ? c->selection : -1;
}

LPARAM LineData(HWND dialog, int id, int line) {
    const Window* c = FindControl(dialog, id);
    if (!c || line < 0 || line >= static_cast<int>(c->lines.size()))
        return 0;
    return c->lines[static_cast<size_t>(line)].data;
}

float SpinnerValue(HWND dialog, int spinnerId) {
    const Window* c = FindControl(dialog, spinnerId);
    // Each spinner reading returns 0 when the control is missing or is not a spinner.
    return c && c->kind == ControlKind::Spinner ? c->spinner.value : 0.0f;
}

float SpinnerMin(HWND dialog, int spinnerId) {
    const Window* c = FindControl(dialog, spinnerId);
    return c && c->kind == ControlKind::Spinner ? c->spinner.min : 0.0f;
}

float SpinnerMax(HWND dialog, int spinnerId) {
    const Window* c = FindControl(dialog, spinnerId);
    return c && c->kind == ControlKind::Spinner ? c->spinner.max : 0.0f;
}

// ---- Pictures and reset ----------------------------------------------------------------------

void RecordDialogPictures(bool on) {
    // Only dialogs opened after the switch are recorded. Records already taken stay in `shown`.
    State().recording = on;
}

std::vector<ShownDialog> TakeShownDialogs() {
    // The records are moved out. The clear leaves `shown` empty whatever the move left behind.
    std::vector<ShownDialog> shown = std::move(State().shown);
    State().shown.clear();
    return shown;
}

void ResetWindows() {
    // CloseAll drops every window without sending WM_DESTROY. Resetting the Driver then clears the
    // answers, the recording switch and the records.
    headless::windows::CloseAll();
    State() = Driver{};
    headless::windows::ResetOpenFileRequest();
}

}  // namespace hostcore
