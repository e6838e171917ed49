// Output files on Linux: open(2) with O_EXCL and O_NOFOLLOW, lstat(2), fsync(2) of the file
// and then of its folder around rename(2), and signal handlers that remove temporary files
// before the signal ends the process.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/TextConvert.h"
#include "host/platform/OutputFileSystem.h"

namespace platform::output {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<void (*)()> g_cleanup{nullptr};

void OnInterrupt(int signal) {
    if (void (*cleanup)() = g_cleanup.load())
        cleanup();
    // The signal's own end for the process, as if nothing had caught it.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    raise(signal);
}

sigset_t InterruptSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kInterrupts)
        sigaddset(&set, s);
    return set;
}

}  // namespace

NativePath Native(const std::wstring& path) {
    return WideToUtf8(path);
}

std::wstring NonRegularKind(const NativePath& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return L"a folder";
    if (S_ISLNK(st.st_mode))
        return L"a symbolic link";
    return L"a device, pipe or socket";
}

int CreateNew(const NativePath& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

namespace {

// Writes all `n` bytes with `put(bytes, count, done)`, again after an interrupt or a short write.
template <class Put>
bool WriteLoop(const void* src, size_t n, Put put) {
    const char* p = static_cast<const char*>(src);
    std::uint64_t done = 0;
    while (n > 0) {
        const ssize_t wrote = put(p, n, done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = EIO;
            return false;
        }
        p += wrote;
        n -= static_cast<size_t>(wrote);
        done += static_cast<std::uint64_t>(wrote);
    }
    return true;
}

}  // namespace

bool WriteAll(int fd, const void* src, size_t n) {
    return WriteLoop(
        src, n, [fd](const char* p, size_t count, std::uint64_t) { return ::write(fd, p, count); });
}

bool WriteAllAt(int fd, std::uint64_t offset, const void* src, size_t n) {
    return WriteLoop(src, n, [fd, offset](const char* p, size_t count, std::uint64_t done) {
        return ::pwrite(fd, p, count, static_cast<off_t>(offset + done));
    });
}

bool SyncFile(int fd) {
    while (::fsync(fd) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

bool CloseFile(int fd) {
    return ::close(fd) == 0;
}

bool Rename(const NativePath& from, const NativePath& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool SyncFolderOf(const NativePath& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    while (::fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        // Some file systems take no fsync of a folder; their renames are as durable as they get.
        ok = errno == EINVAL || errno == EROFS || errno == EBADF;
        break;
    }
    ::close(fd);
    return ok;
}

void Remove(const NativePath& path) {
    ::unlink(path.c_str());
}

std::wstring LastError() {
    std::wstring text;
    Utf8ToWide(std::strerror(errno), text);
    return text;
}

unsigned long long UniqueNumber() {
    static unsigned long long counter = 0;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const auto mixed = static_cast<unsigned long long>(ts.tv_nsec) * 0x9E3779B97F4A7C15ull ^
                       (static_cast<unsigned long long>(::getpid()) << 20) ^ ++counter;
    return mixed;
}

void CleanUpOnInterrupt(void (*cleanup)()) {
    if (g_cleanup.exchange(cleanup) != nullptr)
        return;
    struct sigaction sizeLimit {};
    sigaction(SIGXFSZ, nullptr, &sizeLimit);
    if (sizeLimit.sa_handler == SIG_DFL) {
        sizeLimit.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &sizeLimit, nullptr);
    }
    for (int s : kInterrupts) {
        struct sigaction current {};
        sigaction(s, nullptr, &current);
        // A signal the process was told to ignore (nohup) stays ignored.
        if (current.sa_handler != SIG_DFL)
            continue;
        struct sigaction handler {};
        handler.sa_handler = OnInterrupt;
        handler.sa_mask = InterruptSet();
        sigaction(s, &handler, nullptr);
    }
}

InterruptGuard::InterruptGuard() {
    static_assert(sizeof(sigset_t) <= sizeof saved_);
    const sigset_t block = InterruptSet();
    sigprocmask(SIG_BLOCK, &block, reinterpret_cast<sigset_t*>(saved_));
}

InterruptGuard::~InterruptGuard() {
    sigprocmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(saved_), nullptr);
}

}  // namespace platform::output
