// The windows as the embedding program (a test, the command-line tool) sees them, on either
// window system (host/window/headless, host/window/win32, each implementing all of this): it
// plays the user on the windows the library opened (rollouts, modal dialogs, the open-file
// dialog), reads back what they show, and draws any of them as a picture.
//
// Every user action sends the messages the window system would: pressing a button sends its
// WM_COMMAND (BN_CLICKED) to the dialog's procedure, after checking a check box or radio
// button; choosing a combo or list line selects it and sends CBN_SELCHANGE / LBN_SELCHANGE;
// typing into an edit sets its text and sends EN_CHANGE; setting a spinner sets its value
// (and its linked edit's text) and sends CC_SPINNER_CHANGE then CC_SPINNER_BUTTONUP; typing a
// number into a spinner's edit sets the spinner so; ESC sends IDCANCEL. A control that is
// disabled, and every control of a dialog that has ended, ignores the user, as on screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/Dialog.h"

// ---- Dialog resources ------------------------------------------------------------------------

// The template of that id among the module's dialog resources, read from the module's binary
// (by its instance handle) or a stand-in module's table; null when it has none or its template
// is unsound. Valid until the module's windows are closed (CloseModuleWindows) or its stand-in
// table is taken back.
const DialogTemplate* FindDialogResource(HINSTANCE module, int id);
// A stand-in module (a handle no loaded binary has, as tests use) with the templates of a table
// for its dialog resources; the table must outlive the registration. Taken back (its windows
// closed first) by UnregisterDialogResources.
void RegisterDialogResources(HINSTANCE module, const DialogTemplate* templates, std::size_t count);
void UnregisterDialogResources(HINSTANCE module);

namespace hostcore {

// ---- Modal dialogs ----------------------------------------------------------------------

// Plays the user while a modal dialog (or the open-file dialog) is open: called once the
// dialog is initialised, with its window. When it returns and the dialog is still open, the
// dialog is closed as by ESC.
using DialogAnswer = std::function<void(HWND dialog)>;

// Answers for the next modal dialogs, in order. A dialog opened with an empty queue is closed
// at once as by ESC (a message box keeps its own queue, Host::QueueMessageBoxAnswer).
void QueueDialogAnswer(DialogAnswer answer);
void ClearDialogAnswers();
int PendingDialogAnswers();

// ---- Playing the user on any open window -----------------------------------------------------

// False (nothing sent) when the control does not exist, is disabled or is of another kind.
bool PressButton(HWND dialog, int id);  // push button, check box (toggles), radio
bool TypeText(HWND dialog, int id, const std::wstring& text);  // edit
bool SetSpinner(HWND dialog, int spinnerId, float value);
bool ChooseLine(HWND dialog, int id, int index);  // combo box or list box
// IDCANCEL to a modal dialog; the open-file dialog is cancelled.
bool PressEscape(HWND dialog);

// The open-file dialog (the window handed to its DialogAnswer).
// Moves the selection to `path`, in its folder ("Look in:" names it, and a name alone is taken
// there): the hook hears CDN_SELCHANGE. Refused (false, nothing sent) when no such file exists:
// the user clicks a line of the folder's listing.
bool SelectFile(HWND openDialog, const std::wstring& path);
// Types `path` as the file name and presses Open. A name without a folder is taken in the
// dialog's folder, a name without an extension gets the default one. Refused (false, the
// dialog stays open, nothing sent) when OFN_FILEMUSTEXIST is set and no such file exists, or
// OFN_PATHMUSTEXIST and no such folder. Otherwise the dialog closes (true): the hook hears
// CDN_FILEOK (not when the path does not fit the caller's buffer), then WM_DESTROY.
bool ChooseFile(HWND openDialog, const std::wstring& path);
// Moves a window (as the user drags it) to a new screen rectangle.
bool MoveWindowTo(HWND window, const RECT& rect);

// What the open-file dialog was asked to show when it opened.
struct OpenFileRequest {
    HWND owner = nullptr;
    std::wstring filter;  // the filter pairs, zeros shown as '|'
    std::wstring defaultExtension;
    std::wstring initialFolder;
    std::wstring initialFile;  // the file-name buffer on entry
    DWORD flags = 0;
    int templateId = 0;  // the panel's template, 0 without
    RECT rect{};         // the dialog's screen rectangle after the hook placed it
};
// The request of the open-file dialog open now, or of the last one shown.
const OpenFileRequest& LastOpenFileRequest();
// The panel (template child) of an open-file dialog; null without a template or hook.
HWND OpenDialogPanel(HWND openDialog);

// ---- Reading back ----------------------------------------------------------------------------

// Open windows, in the order they opened: rollouts, modal dialogs, the open-file dialog and its
// panel (a child of it).
std::vector<HWND> OpenWindows();
// The template id a window was built from (0 for the open-file dialog), its caption.
int TemplateOf(HWND window);
std::wstring CaptionOf(HWND window);
// The open window built from template `templateId` (the first opened); null when none is open.
HWND FindWindowOfTemplate(int templateId);

std::wstring ControlText(HWND dialog, int id);
bool ControlExists(HWND dialog, int id);
bool ControlEnabled(HWND dialog, int id);
bool ControlChecked(HWND dialog, int id);
ControlKind KindOf(HWND dialog, int id);
// Lines of a combo or list box, the selected line (-1 for none) and a line's item data.
std::vector<std::wstring> Lines(HWND dialog, int id);
int SelectedLine(HWND dialog, int id);
LPARAM LineData(HWND dialog, int id, int line);
// A spinner's value and limits.
float SpinnerValue(HWND dialog, int spinnerId);
float SpinnerMin(HWND dialog, int spinnerId);
float SpinnerMax(HWND dialog, int spinnerId);

// ---- Pictures -------------------------------------------------------------------------------

// The window as a person would see it, as the bytes of a picture file; empty for a handle that is
// no window. The headless window system draws an SVG picture: caption, every control with its
// text (laid out as the control lays it out: host/window/headless/PictureText.h), state and enabled
// look, children (an open-file dialog's panel) in place, with the same escaping and
// self-containment rules as the viewport pictures. The system's windows are pictured as a PNG
// of the pixels the window system draws for them.
std::string DialogPicture(HWND window);
enum class PictureFormat { Svg, Png };
// What DialogPicture writes with this backend.
PictureFormat DialogPictureFormat();

// Every modal dialog (and open-file dialog) shown since the last call, pictured as it looked
// when the user was handed it and as it looked when it closed, in the order they were shown;
// cleared by the call. A dialog that ended while it initialised was never shown.
struct ShownDialog {
    int templateId = 0;
    std::wstring caption;
    std::string pictureOpened;
    std::string pictureClosed;
};
// Pictures are only made while recording is on (off after Reset: they cost time).
void RecordDialogPictures(bool on);
std::vector<ShownDialog> TakeShownDialogs();

// Closes every window and forgets answers and records (Host::Reset calls it).
void ResetWindows();

}  // namespace hostcore
