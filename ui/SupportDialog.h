// The Support dialog the About rollout opens: the maker's addresses, the user manual, and the
// system information to copy into a support request.
#pragma once

#include "host/Dialog.h"
#include "ui/ResourceIds.h"

class ZirudadaVozaraObject;

// The user manual's file name in the host's help folder.
inline constexpr const wchar_t* kManualFileName = L"Quillstream User Manual.pdf";

// Runs the Support dialog modally, owned by `parent`, for `object` (may be null).
INT_PTR OpenSupportDialog(HWND parent, ZirudadaVozaraObject* object);

// Opens the user manual from the host's help folder; when it is not there, asks `owner`
// whether to browse the help folder instead.
void OpenManual(HWND owner);
