// The operating system's window headers, as the Windows backend and the plug-in's interface
// code see them: user32, gdi32 and comdlg32 with wide-text names and without the min and max
// macros. The host's own MessageBox takes wide strings, and the headless scene's RegisterClass
// and UnregisterClass register plug-in classes; the system's macros of those names would rename
// every call to them (and not their definitions), so they are dropped here.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#undef MessageBox
#undef RegisterClass
#undef UnregisterClass
