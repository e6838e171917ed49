// The host spinner's window class on real windows, as the rest of the Windows backend uses it:
// registered once when the host starts, found by class name from a template's control.
#pragma once

#include "host/SystemWindows.h"

// The class name a dialog resource gives a spinner control.
inline constexpr wchar_t kSpinnerClassName[] = L"SpinnerControl";

// Sent to a spinner by the embedding program playing the user (lParam: a const float*): the
// spinner takes the value and notifies as a drag ending there does.
inline constexpr UINT kSpinnerUserSetsValue = WM_APP + 0x51;

void RegisterSpinnerClass(HINSTANCE hostModule);
bool IsSpinnerWindow(HWND window);
// The spinner an edit is linked to; null for any other window.
HWND SpinnerLinkedTo(HWND edit);
