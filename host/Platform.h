// Operating-system services behind small functions, so that library code never calls an OS
// API directly. One implementation per platform (platform/posix/PosixPlatform.cpp,
// platform/windows/WindowsPlatform.cpp); the shell's "open" verb is the host core's (Host.cpp),
// the same on every platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The separator the system puts between a folder and a name in it.
#ifdef _WIN32
inline constexpr wchar_t kPathSeparator = L'\\';
#else
inline constexpr wchar_t kPathSeparator = L'/';
#endif

// Creates a mutex of that name (default security, not initially owned). The handle is
// neither kept nor closed: the mutex lives as long as the process. False on failure.
bool CreateNamedMutex(const std::wstring& name);
// Whether a mutex of that name exists (created by this process or another).
bool NamedMutexExists(const std::wstring& name);

// The high-resolution performance counter and its counts per second.
std::int64_t PerformanceCounter();
std::int64_t PerformanceFrequency();

// Platform family of the Windows NT line, as the version record reports it.
constexpr unsigned long kPlatformWin32NT = 2;

struct OSVersion {
    unsigned long platformId = 0;
    unsigned long major = 0;
    unsigned long minor = 0;
    unsigned long build = 0;
    std::wstring servicePack;  // "Service Pack 1", or empty
};

// Fills `out` from the extended version record, else from the plain one; false when both
// queries fail. Outside Windows the kernel's release numbers with a non-NT family. The headless
// host may stand in for the system's answer (Host::SetOSVersion).
bool QueryOSVersion(OSVersion& out);
// The system's own answer, whatever the host core stands in with.
bool QuerySystemOSVersion(OSVersion& out);
// Number of processors of the system, at least 1.
int ProcessorCount();

// Run-time loading of the plug-in module by the command-line host.
using ModuleHandle = void*;
// Null when the module cannot be loaded; ModuleError() then tells why.
ModuleHandle OpenModule(const std::wstring& path);
void* ModuleSymbol(ModuleHandle module, const char* name);
void CloseModule(ModuleHandle module);
// Tells the system a module's load entry wants no calls for threads starting and ending (only
// Windows makes them).
void DisableThreadAttachCalls(ModuleHandle module);
std::wstring ModuleError();
// The running program's own file; empty when it cannot be told.
std::wstring ProgramPath();

// The program's arguments as wide text: Windows passes the UTF-16 command line (argv holds
// only the ANSI code page), elsewhere argv is UTF-8.
std::vector<std::wstring> WideArguments(int argc, char** argv);
// The same arguments as UTF-8, for option parsers that take narrow text.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Whether the program's standard output / error stream is a terminal (not a file or a pipe).
bool StdoutIsTerminal();
bool StderrIsTerminal();

}  // namespace platform

// Opens a document, folder, web page or mail link with the shell's "open" verb. Headless: the
// request is recorded (Host::ShellOpens) and nothing is started.
void ShellOpen(const std::wstring& target);
