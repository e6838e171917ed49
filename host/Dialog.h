// Dialog windows and their controls: the part of the window system the plug-in's rollouts and
// modal dialogs are written against. A dialog is built from a template the plug-in module
// provides (its dialog resources); its procedure hears the initialisation, the commands of its
// controls and the notifications of the open-file dialog. The embedding program plays the user
// through host/core/UserInput.h on either window system: headless/ (windows are trees of
// controls in memory, nothing is drawn on a screen) or win32/ (the system's own windows).
//
// The functions carry the window system's own names. On Windows with the real window system
// (QS_REAL_WINDOWS) they are the system's own, from its headers, and this header adds the host's
// pieces alone; otherwise they are the headless system's, declared with C++ linkage, so a file
// must then not include both this header and the operating system's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WinTypes.h"
#include "WindowStyles.h"

#ifdef QS_REAL_WINDOWS
#include "SystemWindows.h"
#endif

// ---- Messages ----------------------------------------------------------------------------

#ifndef WM_INITDIALOG
#define WM_DESTROY 0x0002u
#define WM_CLOSE 0x0010u
#define WM_NOTIFY 0x004Eu
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_USER 0x0400u

// Notification codes in the high word of a WM_COMMAND's wParam.
#define BN_CLICKED 0
#define CBN_SELCHANGE 1
#define LBN_SELCHANGE 1
#define EN_CHANGE 0x0300

// Button states and messages.
#define BST_UNCHECKED 0u
#define BST_CHECKED 1u
#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u

// Combo boxes.
#define CB_ERR (-1)
#define CB_ADDSTRING 0x0143u
#define CB_GETCOUNT 0x0146u
#define CB_GETCURSEL 0x0147u
#define CB_RESETCONTENT 0x014Bu
#define CB_SETCURSEL 0x014Eu

// List boxes.
#define LB_ERR (-1)
#define LB_ADDSTRING 0x0180u
#define LB_RESETCONTENT 0x0184u
#define LB_SETCURSEL 0x0186u
#define LB_GETCURSEL 0x0188u
#define LB_GETCOUNT 0x018Bu
#define LB_GETITEMDATA 0x0199u
#define LB_SETITEMDATA 0x019Au

// Window data slots (GetWindowLongPtrW / SetWindowLongPtrW).
#define GWLP_USERDATA (-21)
#define DWLP_USER 16

// The OK and Cancel buttons' ids (ESC sends IDCANCEL), as message boxes answer them.
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#endif

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#endif

#ifndef QS_REAL_WINDOWS
inline constexpr unsigned short LOWORD(std::uintptr_t v) {
    return static_cast<unsigned short>(v & 0xFFFFu);
}
inline constexpr unsigned short HIWORD(std::uintptr_t v) {
    return static_cast<unsigned short>((v >> 16) & 0xFFFFu);
}
inline constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high) {
    return static_cast<WPARAM>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}

// A resource id as the name argument of the resource functions.
inline const wchar_t* MAKEINTRESOURCEW(int id) {
    return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(static_cast<unsigned short>(id)));
}

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT {
    LONG x;
    LONG y;
};

// The header of every WM_NOTIFY.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// A dialog procedure: TRUE when it handled the message.
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
#endif

// ---- Templates: the module's dialog resources ---------------------------------------------

// A module's dialogs are resources compiled into it from its resource script; the window system
// reads a template from the module by id and builds the dialog from what it says.

enum class ControlKind : std::uint8_t {
    PushButton,
    DefPushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Static,     // a text label, or a text the program writes
    Edit,       // ES_MULTILINE and ES_READONLY apply
    Spinner,    // the host's spinner, linked to an edit at run time
    ComboBox,   // a drop-down list
    ListBox,
    RichEdit,   // multi-line, read-only text the user can select and copy
    Bitmap,     // a picture; its text names it
};

// One control of a template; positions and sizes in dialog units of the template.
struct ControlTemplate {
    int id;  // -1 for labels nobody addresses
    ControlKind kind;
    const wchar_t* text;
    short x;
    short y;
    short width;
    short height;
    DWORD style = 0;
};

struct DialogTemplate {
    int id;
    const wchar_t* caption;  // empty for rollouts and child panels
    short width;
    short height;
    const ControlTemplate* controls;
    std::size_t controlCount;
};

// The host's: closes every window built from the module's dialog resources (each hears
// WM_DESTROY), as the host does before the module unloads; the module calls it on shutdown,
// while its procedures are still there to hear it.
void CloseModuleWindows(HINSTANCE module);

// ---- Windows and controls -------------------------------------------------------------------

#ifndef QS_REAL_WINDOWS

// Runs a modal dialog built from template `templateName` (MAKEINTRESOURCEW) of `module`, owned
// by `parent` and opened over its top-left corner; `proc` hears WM_INITDIALOG with `initParam`.
// Returns the value passed to EndDialog, or -1 when the template does not exist. A dialog
// whose procedure does not end it on ESC (IDCANCEL) is ended by the host with IDCANCEL.
INT_PTR DialogBoxParamW(HINSTANCE module, const wchar_t* templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
HWND GetParent(HWND window);
BOOL IsWindow(HWND window);

BOOL SetWindowTextW(HWND window, const wchar_t* text);
// Copies at most `max` - 1 characters and a terminator; returns the characters copied.
int GetWindowTextW(HWND window, wchar_t* buffer, int max);
int GetWindowTextLengthW(HWND window);
BOOL SetDlgItemTextW(HWND dialog, int id, const wchar_t* text);

// Returns non-zero when the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

// To a control: the combo, list and button messages above (CB_ERR / LB_ERR for an empty box,
// a line that is not there, or a message of the other kind; CB_SETCURSEL / LB_SETCURSEL with
// such a line clear the selection). To a dialog: its procedure's answer.
LRESULT SendMessageW(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);

BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears every other button from `first` to `last`.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);

// Screen rectangles of windows; the host's main window covers the screen. Moving a window
// moves its controls and child panels with it.
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
#endif

// The host's: centres `window` on `parent` (on the screen when `parent` is null).
void CenterWindow(HWND window, HWND parent);

// ---- The host's spinner control -------------------------------------------------------------

// Sent to the spinner's dialog: wParam's low word is the spinner's id (the high word of
// CC_SPINNER_BUTTONUP is TRUE: the change was not cancelled), lParam its ISpinnerControl, valid
// during the message.
#define CC_SPINNER_CHANGE (WM_USER + 600)
#define CC_SPINNER_BUTTONDOWN (WM_USER + 601)
#define CC_SPINNER_BUTTONUP (WM_USER + 602)

enum EditSpinnerType : int;

// A spinner control, reached from its window. Values are kept as floats and read back as
// integers (rounded to the nearest) or floats; a value is clamped to the limits, and rounded
// once the spinner is linked to an edit as whole numbers. SetValue notifies (CC_SPINNER_CHANGE)
// only when asked. The linked edit shows the value: "12", or "2.5" with at most three decimals.
class ISpinnerControl {
public:
    virtual ~ISpinnerControl() = default;
    virtual void SetLimits(int min, int max, BOOL limitCurrent = TRUE) = 0;
    virtual void SetLimits(float min, float max, BOOL limitCurrent = TRUE) = 0;
    virtual void SetValue(int value, BOOL notify) = 0;
    virtual void SetValue(float value, BOOL notify) = 0;
    virtual int GetIVal() = 0;
    virtual float GetFVal() = 0;
    virtual void SetScale(float scale) = 0;
    // The edit box that shows the value, as whole numbers or decimals.
    virtual void LinkToEdit(HWND edit, EditSpinnerType type) = 0;
};

// Null when `window` is not a spinner. Every handle obtained is released.
ISpinnerControl* GetISpinner(HWND window);
void ReleaseISpinner(ISpinnerControl* spinner);

// ---- The open-file dialog -------------------------------------------------------------------

#ifndef QS_REAL_WINDOWS

#define OFN_READONLY 0x00000001u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_ENABLEHOOK 0x00000020u
#define OFN_ENABLETEMPLATE 0x00000040u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_EXPLORER 0x00080000u
#define OFN_ENABLESIZING 0x00800000u

// Notifications (WM_NOTIFY) the hook receives, and the message that asks the dialog for the
// selected file's full path (wParam: buffer size in characters, lParam: the buffer; returns
// the length with terminator, also when the path does not fit, the buffer then holding as
// much of it as fits; a negative number when nothing is selected).
#define CDN_FIRST (0u - 601u)
#define CDN_INITDONE (CDN_FIRST - 0u)
#define CDN_SELCHANGE (CDN_FIRST - 1u)
#define CDN_FILEOK (CDN_FIRST - 5u)
#define CDM_GETFILEPATH (WM_USER + 101)

// The hook is a dialog procedure of the template's panel, a child of the open dialog (an empty
// panel when there is a hook and no template): it hears WM_INITDIALOG (lParam: the
// OPENFILENAMEW), WM_NOTIFY (lParam: an OFNOTIFYW whose hdr.hwndFrom is the open dialog) and
// WM_DESTROY, also on cancel.
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;          // the module holding lpTemplateName
    const wchar_t* lpstrFilter;   // pairs of description and pattern, each ended by a zero
    wchar_t* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    wchar_t* lpstrFile;           // the file name: in, as suggested; out, the chosen path
    DWORD nMaxFile;
    wchar_t* lpstrFileTitle;      // out: the chosen file's name without its folder
    DWORD nMaxFileTitle;
    const wchar_t* lpstrInitialDir;
    const wchar_t* lpstrTitle;
    DWORD Flags;
    unsigned short nFileOffset;   // out: where the name starts in lpstrFile
    unsigned short nFileExtension;
    const wchar_t* lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    const wchar_t* lpTemplateName;
};

struct OFNOTIFYW {
    NMHDR hdr;
    OPENFILENAMEW* lpOFN;
    wchar_t* pszFile;
};

// Runs the modal open-file dialog: 600 by 420 pixels at the screen's top-left corner, taller by
// the panel's height under it. TRUE when the user chose a file (in lpstrFile, its name in
// lpstrFileTitle when that fits, else empty there), FALSE on cancel or when the chosen path does
// not fit in nMaxFile (lpstrFile is then left as it was, and CDN_FILEOK is not sent); FALSE at
// once when lStructSize is not the structure's size, or a hook or template comes without
// OFN_EXPLORER (the old-style dialog is not imitated).
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
#endif
