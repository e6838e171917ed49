// Cache files read on Windows: a file handle read at offsets of our own (ReadFile with an
// OVERLAPPED position on a synchronous handle), so that a seek is free and a read is one
// system call with no runtime buffer between the file cache and the caller's array.
// Read-ahead asks the memory manager to bring a range of the file into the file cache through
// a view mapped for that moment only; the system reads it while playback goes on.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "../BinaryFile.h"

namespace {

// The runtime's errno for a failed open, as _wfopen would set it: callers word their messages
// from it.
int ErrnoFor(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EINVAL;
    }
}

using PrefetchCall = BOOL(WINAPI*)(HANDLE, ULONG_PTR, PWIN32_MEMORY_RANGE_ENTRY, ULONG);

// PrefetchVirtualMemory came with Windows 8: looked up, so that an older system plays the
// same files without read-ahead.
PrefetchCall PrefetchFunction() {
    static const PrefetchCall call = [] {
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        return kernel ? reinterpret_cast<PrefetchCall>(reinterpret_cast<void*>(
                            GetProcAddress(kernel, "PrefetchVirtualMemory")))
                      : nullptr;
    }();
    return call;
}

DWORD AllocationGranularity() {
    static const DWORD granularity = [] {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        return info.dwAllocationGranularity ? info.dwAllocationGranularity : DWORD{65536};
    }();
    return granularity;
}

class WindowsFile : public BinaryFile {
public:
    explicit WindowsFile(HANDLE h) : h_(h) {}
    ~WindowsFile() override { CloseHandle(h_); }
    size_t Read(void* dst, size_t n) override {
        size_t done = 0;
        while (done < n) {
            // ReadFile counts in 32 bits.
            const DWORD want = static_cast<DWORD>(std::min<size_t>(n - done, DWORD{1} << 30));
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(pos_));
            at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(pos_) >> 32);
            DWORD got = 0;
            if (!ReadFile(h_, static_cast<char*>(dst) + done, want, &got, &at)) {
                if (GetLastError() != ERROR_HANDLE_EOF)
                    errno = EIO;
                break;
            }
            if (got == 0)
                break;
            done += got;
            pos_ += got;
        }
        return done;
    }
    bool Seek(std::int64_t offset) override {
        if (offset < 0)
            return false;
        pos_ = offset;
        return true;
    }
    std::int64_t Tell() override { return pos_; }
    std::int64_t Size() override {
        LARGE_INTEGER size{};
        return GetFileSizeEx(h_, &size) ? static_cast<std::int64_t>(size.QuadPart) : -1;
    }
    void WillNeed(std::int64_t offset, std::uint64_t length) override;
    // The system has no call that drops a range of one file from its cache. Nothing of ours
    // holds the bytes (the view is gone once the request is made); the pages asked for are the
    // file cache's, reclaimed first when memory runs short.
    void DontNeed(std::int64_t, std::uint64_t) override {}

private:
    HANDLE h_;
    std::int64_t pos_ = 0;
};

// Bytes after the ones last read need no request: the file cache reads ahead of a handle read
// forward on its own (the system tracks each handle's reads), and a request costs a mapping and
// a view. Bytes before them are read ahead by nobody else: playback backward asks for them.
// The mapping and the view are made for the request and closed at once: a mapping kept open
// would stop another program from cutting or rewriting the file while it plays.
void WindowsFile::WillNeed(std::int64_t offset, std::uint64_t length) {
    const PrefetchCall prefetch = PrefetchFunction();
    const std::int64_t size = Size();
    if (!prefetch || offset < 0 || offset >= pos_ || length == 0 || offset >= size)
        return;
    const auto from = static_cast<std::uint64_t>(offset);
    const std::uint64_t end = from + std::min(length, static_cast<std::uint64_t>(size) - from);
    // A view starts on the system's allocation granularity.
    const std::uint64_t start = from / AllocationGranularity() * AllocationGranularity();
    if (end - start > SIZE_MAX)
        return;
    HANDLE mapping = CreateFileMappingW(h_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping)
        return;
    const auto viewBytes = static_cast<SIZE_T>(end - start);
    if (void* view = MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(start >> 32),
                                   static_cast<DWORD>(start), viewBytes)) {
        WIN32_MEMORY_RANGE_ENTRY range{view, viewBytes};
        prefetch(GetCurrentProcess(), 1, &range, 0);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
}

}  // namespace

// Shared for reading and writing, as the runtime's fopen shares a file: a cache being written
// can be opened, and a cache being played can be rewritten.
std::unique_ptr<BinaryFile> BinaryFile::OpenRead(const std::wstring& path) {
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = ErrnoFor(GetLastError());
        return nullptr;
    }
    return std::make_unique<WindowsFile>(h);
}
