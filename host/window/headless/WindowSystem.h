// The headless window system's own table of windows, shared by the host's pieces that build
// windows (modal dialogs, rollouts, the open-file dialog) and draw them. Library code never
// includes this header: it sees windows only through host/Dialog.h.
//
// A handle is a number issued once: a closed window's handle is simply unknown afterwards, and
// every lookup of an unknown or null handle finds nothing. Nothing holds a Window pointer
// across a call into a procedure, which may close any window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Dialog.h"
#include "host/ParamBlockDesc.h"

namespace headless::windows {

// A window's procedure: its dialog procedure, a rollout's parameter map, an open-file hook.
using Procedure = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;

enum class Role : std::uint8_t { Modal, Rollout, Panel, OpenFile, Control };

struct Line {
    std::wstring text;
    LPARAM data = 0;
};

struct Spinner {
    float value = 0.0f;
    float min = -999999.0f;
    float max = 999999.0f;
    float scale = 1.0f;
    HWND edit = nullptr;
    EditSpinnerType type{};  // EDITTYPE_NONE until linked
};

struct OpenFileState;

struct Window {
    HWND handle = nullptr;
    HWND parent = nullptr;
    Role role = Role::Modal;
    HINSTANCE module = nullptr;
    int templateId = 0;
    std::wstring text;  // a dialog's caption, a control's text
    RECT rect{};        // screen rectangle
    Procedure proc;
    LONG_PTR user = 0;      // DWLP_USER
    LONG_PTR userData = 0;  // GWLP_USERDATA
    bool ended = false;     // EndDialog was called
    INT_PTR result = 0;
    std::vector<HWND> controls;  // in template order
    std::vector<HWND> children;  // child dialogs (the open-file dialog's panel)

    // Controls.
    int id = -1;
    ControlKind kind = ControlKind::Static;
    DWORD style = 0;
    bool enabled = true;
    bool checked = false;
    std::vector<Line> lines;
    int selection = -1;
    Spinner spinner;

    std::shared_ptr<OpenFileState> openFile;

    bool IsControl() const { return role == Role::Control; }
};

// Dialog units of the templates to pixels.
int UnitsToPixelsX(int units);
int UnitsToPixelsY(int units);
// The height of the caption bar a dialog of that role is drawn with.
int CaptionHeight(Role role);

// The window of that handle; null for an unknown or null handle.
Window* Find(HWND handle);
Window* FindControl(HWND dialog, int id);

// A new window built from `tmpl` (its controls become child windows), placed at `topLeft`.
HWND Create(const DialogTemplate& tmpl, HINSTANCE module, Role role, HWND parent, POINT topLeft,
            Procedure proc);
// Closes the window and its children; WM_DESTROY goes to its procedure first when asked.
void Close(HWND handle, bool sendDestroy);
// Every window the module's templates built, closed (used when the module unregisters).
void CloseWindowsOf(HINSTANCE module);

// Sends a message to a window's procedure; 0 when it has none or is unknown.
INT_PTR Send(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
// Sends WM_COMMAND for a control to its dialog.
void SendCommand(HWND control, unsigned code);

// The rest of a modal dialog's life once it is initialised: the next queued answer plays the
// user (none: ESC); a dialog still open after that is closed as by ESC, and one whose procedure
// ignores ESC is ended by the host with IDCANCEL. Then WM_DESTROY and the window closes.
// Returns the value passed to EndDialog (0 when the window went some other way). Records the
// dialog's pictures while recording is on.
INT_PTR RunModal(HWND dialog);
// Forgets every window without a message (the host's reset).
void CloseAll();
// Every window that is not a control, in the order they opened.
std::vector<HWND> TopWindows();
// Forgets the open-file dialog's last request.
void ResetOpenFileRequest();

// Host screen: the main window's rectangle.
RECT ScreenRect();

// Spinner values and their linked edit.
void SetSpinnerValue(Window& spinner, float value);

}  // namespace headless::windows
