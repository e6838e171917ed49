// Modal message boxes owned by a window. Headless: recorded, answered from a queue.
#pragma once

#include <string>

#include "WinTypes.h"

#ifndef MB_OK
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_ICONERROR 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7
#endif

int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
