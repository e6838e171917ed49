// The operating system's headers, as every Windows file of the project includes them (the
// backend, the platform services, the plug-in's interface code, tests and benchmarks): user32,
// gdi32 and comdlg32 with wide-text names and without the min and max macros. The host's own
// MessageBox takes wide strings, and its scene has RegisterClass and UnregisterClass members; the
// system's macros of those names would rename every use of them in a file that includes this header
// and not in one that does not, so they are dropped here.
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
