// The Support dialog the About rollout opens: the maker's addresses, the user manual, and the
// system information to copy into a support request.
#pragma once

#include "host/Dialog.h"

class ZirudadaVozaraObject;

enum SupportDialogIds : int {
    IDD_SUPPORT = 201,
    IDC_SUPPORT_MAIL = 1081,
    IDC_SUPPORT_HOMEPAGE = 3079,
    IDC_SUPPORT_HELPFILE = 1152,
    IDC_SUPPORT_BUY = 3095,
    IDC_SUPPORT_INFO = 1119,
};

extern const DialogTemplate kSupportDialogTemplate;

// The user manual's file name in the host's help folder.
inline constexpr const wchar_t* kManualFileName = L"Quillstream User Manual.pdf";

// Runs the Support dialog modally, owned by `parent`, for `object` (may be null).
INT_PTR OpenSupportDialog(HWND parent, ZirudadaVozaraObject* object);

// Opens the user manual from the host's help folder; when it is not there, asks `owner`
// whether to browse the help folder instead.
void OpenManual(HWND owner);
