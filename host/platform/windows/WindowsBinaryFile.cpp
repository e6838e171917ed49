// Cache files read on Windows: a file handle read with ReadFile straight into the caller's
// array, no runtime buffer between. A seek is noted, not made: the handle's file pointer moves
// only when a read does not start where the last one ended, so that reading a record and then
// the block after it is two calls. (A read at an offset given in an OVERLAPPED costs more
// under Wine than a move of the pointer and a plain read: measured, the crowd played at 42 ms a
// frame that way, against 12 ms now and 22 ms through the runtime's FILE.)
#include "host/SystemWindows.h"

#include <algorithm>
#include <cerrno>

#include "host/BinaryFile.h"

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

class WindowsFile : public BinaryFile {
public:
    explicit WindowsFile(HANDLE h) : h_(h) {}
    ~WindowsFile() override { CloseHandle(h_); }
    size_t Read(void* dst, size_t n) override {
        if (n == 0 || !MovePointerTo(pos_))
            return 0;
        size_t done = 0;
        while (done < n) {
            // ReadFile counts in 32 bits.
            const DWORD want = static_cast<DWORD>(std::min<size_t>(n - done, DWORD{1} << 30));
            DWORD got = 0;
            if (!ReadFile(h_, static_cast<char*>(dst) + done, want, &got, nullptr)) {
                errno = EIO;
                pointer_ = -1;  // where the failed read left it is not known
                break;
            }
            if (got == 0)
                break;
            done += got;
            pos_ += got;
            pointer_ += got;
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
    bool Identify(FileIdentity& out) override {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(h_, &info))
            return false;
        out.volume = info.dwVolumeSerialNumber;
        out.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        out.size = static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) |
                                             info.nFileSizeLow);
        out.modified =
            static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                      info.ftLastWriteTime.dwLowDateTime);
        return true;
    }
    // Read-ahead is the file cache's own: it reads ahead of a handle read forward (the system
    // follows each handle's reads), which is how playback reads a cache forward, record and
    // block after block. Nothing of ours is asked for or held. Asking for a range (a view of
    // the file mapped for the request, then PrefetchVirtualMemory) costs a mapping per sample,
    // measured at 0.3 to 1 ms under Wine, more than reading a warm sample of 250,000 vertices;
    // a mapping kept open instead would stop another program from rewriting the cache while it
    // plays. FILE_FLAG_SEQUENTIAL_SCAN is not set either: the system documents it for files read
    // from beginning to end, and playback scrubs backward too.
    void WillNeed(std::int64_t, std::uint64_t) override {}
    void DontNeed(std::int64_t, std::uint64_t) override {}

private:
    // The handle's own file pointer is moved only when a read does not start where the last
    // one ended: reading on from there is one call.
    bool MovePointerTo(std::int64_t offset) {
        if (pointer_ == offset)
            return true;
        LARGE_INTEGER to{};
        to.QuadPart = offset;
        if (!SetFilePointerEx(h_, to, nullptr, FILE_BEGIN)) {
            pointer_ = -1;
            return false;
        }
        pointer_ = offset;
        return true;
    }

    HANDLE h_;
    std::int64_t pos_ = 0;
    std::int64_t pointer_ = 0;  // the handle's file pointer, -1 when unknown
};

}  // namespace

// Shared for reading, writing and deleting: a cache being written can be opened, and a cache
// being played can be rewritten, replaced by a rename over its name, or deleted (the handle
// goes on reading the file it opened).
std::unique_ptr<BinaryFile> BinaryFile::OpenRead(const std::wstring& path) {
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = ErrnoFor(GetLastError());
        return nullptr;
    }
    return std::make_unique<WindowsFile>(h);
}
