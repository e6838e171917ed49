/* The window system's standard window, dialog and control styles and the class name of the
   host's spinner control, with the window system's own values. Plain macros, read by the C++
   code and by resource scripts alike (a script includes this header instead of the operating
   system's, so that the resource compiler needs no Windows headers); each one stands aside
   where the operating system's headers defined it first. */
#pragma once

/* Windows. */
#ifndef WS_POPUP
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_VSCROLL 0x00200000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#endif

/* Dialogs. */
#ifndef DS_MODALFRAME
#define DS_3DLOOK 0x0004L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_CONTROL 0x0400L
#endif

/* Buttons: the low four bits are the button's type. */
#ifndef BS_PUSHBUTTON
#define BS_PUSHBUTTON 0x0000L
#define BS_DEFPUSHBUTTON 0x0001L
#define BS_CHECKBOX 0x0002L
#define BS_AUTOCHECKBOX 0x0003L
#define BS_RADIOBUTTON 0x0004L
#define BS_3STATE 0x0005L
#define BS_AUTO3STATE 0x0006L
#define BS_GROUPBOX 0x0007L
#define BS_AUTORADIOBUTTON 0x0009L
#endif
#ifndef BS_TYPEMASK
#define BS_TYPEMASK 0x000FL
#endif

/* Edits. */
#ifndef ES_MULTILINE
#define ES_MULTILINE 0x0004L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L
#endif

/* Statics: the low five bits are the static's type. */
#ifndef SS_LEFT
#define SS_LEFT 0x0000L
#define SS_BITMAP 0x000EL
#define SS_TYPEMASK 0x001FL
#endif

/* Combo and list boxes. */
#ifndef CBS_DROPDOWNLIST
#define CBS_DROPDOWNLIST 0x0003L
#endif
#ifndef LBS_NOTIFY
#define LBS_NOTIFY 0x0001L
#endif

/* The rich edit control of the system's rich edit library, version 2 and later. */
#define QS_RICHEDIT_CLASS "RichEdit20W"
/* The host's spinner control, an edit's up and down arrows. */
#define QS_SPINNER_CLASS "SpinnerControl"
