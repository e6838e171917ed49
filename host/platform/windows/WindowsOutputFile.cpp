// Output files on Windows: _wopen with _O_EXCL (an existing file or link of the name is never
// opened), the name's attributes, FlushFileBuffers before MoveFileExW with
// MOVEFILE_WRITE_THROUGH, and a console interrupt handler that removes
// temporary files before the process ends.
#include "host/SystemWindows.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "host/TextConvert.h"
#include "host/platform/OutputFileSystem.h"

namespace platform::output {
namespace {

std::atomic<void (*)()> g_cleanup{nullptr};
std::wstring g_lastError;

// The handler runs on a thread of its own: the list is changed under this lock.
std::mutex& ListLock() {
    static std::mutex lock;
    return lock;
}

void OnInterrupt(int signal) {
    {
        const std::lock_guard<std::mutex> hold(ListLock());
        if (void (*cleanup)() = g_cleanup.load())
            cleanup();
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void KeepErrno() {
    Utf8ToWide(std::strerror(errno), g_lastError);
}

void KeepSystemError() {
    wchar_t* text = nullptr;
    const DWORD code = GetLastError();
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    g_lastError = n && text ? std::wstring(text, n) : L"error " + std::to_wstring(code);
    LocalFree(text);
    while (!g_lastError.empty() && (g_lastError.back() == L'\n' || g_lastError.back() == L'\r' ||
                                    g_lastError.back() == L' '))
        g_lastError.pop_back();
}

}  // namespace

NativePath Native(const std::wstring& path) {
    return path;
}

std::wstring NonRegularKind(const NativePath& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {};
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return L"a symbolic link";
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return L"a folder";
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return L"a device";
    return {};
}

int CreateNew(const NativePath& path) {
    int fd = -1;
    const errno_t error =
        _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (error != 0) {
        errno = error;
        KeepErrno();
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const void* src, size_t n) {
    const char* p = static_cast<const char*>(src);
    while (n > 0) {
        const unsigned chunk = n > (1u << 30) ? (1u << 30) : static_cast<unsigned>(n);
        const int put = _write(fd, p, chunk);
        if (put <= 0) {
            if (put == 0)
                errno = EIO;
            KeepErrno();
            return false;
        }
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

bool WriteAllAt(int fd, std::uint64_t offset, const void* src, size_t n) {
    if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) {
        KeepErrno();
        return false;
    }
    const bool ok = WriteAll(fd, src, n);
    if (_lseeki64(fd, 0, SEEK_END) < 0 && ok) {
        KeepErrno();
        return false;
    }
    return ok;
}

bool SyncFile(int fd) {
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h != INVALID_HANDLE_VALUE && FlushFileBuffers(h))
        return true;
    KeepSystemError();
    return false;
}

bool CloseFile(int fd) {
    if (_close(fd) == 0)
        return true;
    KeepErrno();
    return false;
}

namespace {

// FILE_RENAME_INFO with its flags, whatever Windows version the headers are set for.
struct RenameInfo {
    DWORD flags;
    HANDLE rootDirectory;
    DWORD fileNameLength;
    WCHAR fileName[1];
};
constexpr DWORD kReplaceIfExists = 0x1;  // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
constexpr DWORD kPosixSemantics = 0x2;   // FILE_RENAME_FLAG_POSIX_SEMANTICS
constexpr int kFileRenameInfoEx = 22;    // FileRenameInfoEx

// The name moves to `from` at once, and a handle open on the file it held goes on reading
// that file (Windows 10 from 1607 on; false where the system does not know the flag).
bool RenamePosix(const NativePath& from, const NativePath& to) {
    const HANDLE h = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const DWORD nameBytes = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::vector<unsigned char> buffer(sizeof(RenameInfo) + nameBytes);
    auto* info = reinterpret_cast<RenameInfo*>(buffer.data());
    info->flags = kReplaceIfExists | kPosixSemantics;
    info->fileNameLength = nameBytes;
    std::memcpy(info->fileName, to.data(), nameBytes);
    const BOOL done =
        SetFileInformationByHandle(h, static_cast<FILE_INFO_BY_HANDLE_CLASS>(kFileRenameInfoEx),
                                   info, static_cast<DWORD>(buffer.size()));
    CloseHandle(h);
    return done != FALSE;
}

// Without those semantics: the file that holds the name (shared for deletion by its readers)
// is moved aside, the new one takes the name, and the old one is deleted, gone once its last
// reader closes it. Should the new one not take the name, the old one is put back.
bool RenameAside(const NativePath& from, const NativePath& to) {
    const size_t slash = to.find_last_of(L"\\/");
    const NativePath folder = slash == NativePath::npos ? NativePath() : to.substr(0, slash + 1);
    const NativePath aside = folder + L".replaced." + std::to_wstring(UniqueNumber()) + L".old";
    if (!MoveFileExW(to.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH))
        return false;
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        MoveFileExW(aside.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
        SetLastError(error);
        return false;
    }
    DeleteFileW(aside.c_str());
    return true;
}

}  // namespace

// A plain rename over a file that another process holds open fails (access denied) even when
// its handles share deletion: a cache a host plays is replaced as above.
bool Rename(const NativePath& from, const NativePath& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
        if (RenamePosix(from, to) || RenameAside(from, to))
            return true;
        SetLastError(error);
    }
    KeepSystemError();
    return false;
}

bool SyncFolderOf(const NativePath&) {
    return true;
}

void Remove(const NativePath& path) {
    DeleteFileW(path.c_str());
}

std::wstring LastError() {
    return g_lastError;
}

unsigned long long UniqueNumber() {
    static unsigned long long counter = 0;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<unsigned long long>(now.QuadPart) * 0x9E3779B97F4A7C15ull ^
           (static_cast<unsigned long long>(GetCurrentProcessId()) << 20) ^ ++counter;
}

void CleanUpOnInterrupt(void (*cleanup)()) {
    if (g_cleanup.exchange(cleanup) != nullptr)
        return;
    for (int s : {SIGINT, SIGTERM, SIGBREAK}) {
        void (*previous)(int) = std::signal(s, OnInterrupt);
        // A signal the process was told to ignore stays ignored.
        if (previous == SIG_IGN)
            std::signal(s, SIG_IGN);
    }
}

InterruptGuard::InterruptGuard() {
    ListLock().lock();
}

InterruptGuard::~InterruptGuard() {
    ListLock().unlock();
}

}  // namespace platform::output
