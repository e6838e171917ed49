// Windows-style scalar and handle types the host's interfaces are written in. Declared here so
// that library code never includes the operating system's headers.
#pragma once

#include <cstdint>

using BOOL = int;
// 32 bits on both systems; on Windows the very type the system headers declare, so that a
// file may include both.
#ifdef _WIN32
using DWORD = unsigned long;
#else
using DWORD = std::uint32_t;
#endif
using UINT = unsigned int;
using ULONG = unsigned long;
using USHORT = unsigned short;
using LONG = long;
// Pointer-sized integers, 64 bits on both systems.
using INT_PTR = long long;
using UINT_PTR = unsigned long long;
using LONG_PTR = long long;
using WPARAM = unsigned long long;
using LPARAM = long long;
using LRESULT = long long;
using HWND = struct HWND__*;
using HINSTANCE = struct HINSTANCE__*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
