// What OutputFile needs of the system, one implementation per platform: names in the system's
// own form, exclusive creation that never follows a link, the kind of an existing name, a
// rename over a name, and removal of temporary files when an interrupt ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::output {

#ifdef _WIN32
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif

NativePath Native(const std::wstring& path);

// Empty when `path` does not exist or is a regular file (a link is not followed); otherwise
// what it is ("a folder", "a symbolic link", "a device, pipe or socket").
std::wstring NonRegularKind(const NativePath& path);
// A file created for writing only when no file or link of that name exists; -1 when it
// cannot be, with LastError() telling why.
int CreateNew(const NativePath& path);
bool WriteAll(int fd, const void* src, size_t n);
// Writes `n` bytes over the file from `offset`; later writes still go to its end.
bool WriteAllAt(int fd, std::uint64_t offset, const void* src, size_t n);
// Waits until what was written is on the disk (fsync; FlushFileBuffers).
bool SyncFile(int fd);
bool CloseFile(int fd);
// Renames `from` onto `to`, replacing a regular file of that name; on Windows the move is on
// the disk when it returns (MOVEFILE_WRITE_THROUGH).
bool Rename(const NativePath& from, const NativePath& to);
// Puts the folder that holds `path` on the disk with the names it now holds (fsync of the
// folder on POSIX; nothing on Windows, whose rename already waits). A file system that cannot
// sync a folder is not a failure.
bool SyncFolderOf(const NativePath& path);
// Safe to call from an interrupt handler.
void Remove(const NativePath& path);
// The system's text for the last failure ("No space left on device").
std::wstring LastError();
// A fresh number for temporary names, different from process to process.
unsigned long long UniqueNumber();

// Calls `cleanup` when an interrupt or a request to terminate arrives, then lets the process
// end as it would have (installed once; signals the process ignores stay ignored). A file that
// grows past the process's file-size limit fails its write (EFBIG) instead of ending the
// process, so that the temporary file is removed and the failure named.
void CleanUpOnInterrupt(void (*cleanup)());
// While it lives, `cleanup` does not run: the list it walks is being changed.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    alignas(16) unsigned char saved_[128];
};

}  // namespace platform::output
