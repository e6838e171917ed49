// Platform services on Linux: files by wide path (converted to UTF-8), UTF-8 decoding and
// the services behind host/Platform.h.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "host/BinaryFile.h"
#include "host/Platform.h"
#include "host/TextConvert.h"

namespace {

// Reads at a position of its own with pread: a seek costs nothing, so stepping over the array
// blocks of a whole cache takes one system call per record read and none per block skipped.
class PosixFile : public BinaryFile {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { ::close(fd_); }
    // Reads from pos_ with pread until `n` bytes, the end of the file or an error. It returns the
    // count read, which is short in the last two cases, and pos_ moves by exactly that. The
    // descriptor's own offset is never used.
    size_t Read(void* dst, size_t n) override {
        size_t done = 0;
        while (done < n) {
            ssize_t got =
                ::pread(fd_, static_cast<char*>(dst) + done, n - done, static_cast<off_t>(pos_));
            if (got < 0 && errno == EINTR)
                continue;
            // Zero is the end of the file; below zero pread has set errno. Either way the bytes
            // read so far are returned.
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
            pos_ += got;
        }
        return done;
    }
    bool Seek(std::int64_t offset) override {
        if (offset < 0)
            return false;
        // A position past the end is accepted; a Read from there returns 0.
        pos_ = offset;
        return true;
    }
    std::int64_t Tell() override { return pos_; }
    std::int64_t Size() override {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
    }
    bool Identify(FileIdentity& out) override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            return false;
        out.volume = static_cast<std::uint64_t>(st.st_dev);
        out.file = static_cast<std::uint64_t>(st.st_ino);
        out.size = static_cast<std::int64_t>(st.st_size);
        // Nanoseconds since the epoch, from the whole second and nanosecond parts of the
        // modification time.
        out.modified =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        return true;
    }
    // The kernel starts reading the range into the page cache and returns; dropping it evicts
    // what of it is cached and clean.
    void WillNeed(std::int64_t offset, std::uint64_t length) override {
        Advise(offset, length, POSIX_FADV_WILLNEED);
    }
    void DontNeed(std::int64_t offset, std::uint64_t length) override {
        Advise(offset, length, POSIX_FADV_DONTNEED);
    }

private:
    void Advise(std::int64_t offset, std::uint64_t length, int advice) {
        // For posix_fadvise a length of 0 means up to the end of the file, so an empty range is
        // skipped rather than passed on. The INT64_MAX bound keeps the cast to off_t from going
        // negative.
        if (offset >= 0 && length != 0 && length <= static_cast<std::uint64_t>(INT64_MAX))
            ::posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), advice);
    }

    int fd_;
    std::int64_t pos_ = 0;
};

// Unbuffered: its writers hand over whole records and array blocks.
class PosixOutFile : public BinaryOutFile {
public:
    explicit PosixOutFile(int fd) : fd_(fd) {}
    ~PosixOutFile() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Write(const void* src, size_t n) override {
        const char* p = static_cast<const char*>(src);
        // After Close, fd_ is -1 and every Write fails without writing.
        while (n > 0 && fd_ >= 0) {
            ssize_t put = ::write(fd_, p, n);
            if (put < 0 && errno == EINTR)
                continue;
            // A write that reports zero bytes fails instead of looping forever.
            if (put <= 0)
                return false;
            p += put;
            n -= static_cast<size_t>(put);
        }
        return fd_ >= 0;
    }
    bool Close() override {
        // fd_ is cleared before the close, so the destructor never closes it again, even when
        // close fails; a second Close returns false.
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<BinaryOutFile> BinaryOutFile::Create(const std::wstring& path) {
    if (path.empty()) {
        // An empty path fails with ENOENT, as open would set it.
        errno = ENOENT;
        return nullptr;
    }
    // O_TRUNC empties an existing file; 0666 is narrowed by the process's umask.
    int fd = ::open(WideToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    return std::make_unique<PosixOutFile>(fd);
}

std::unique_ptr<BinaryFile> BinaryFile::OpenRead(const std::wstring& path) {
    if (path.empty())
        return nullptr;
    int fd = ::open(WideToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<PosixFile>(fd);
}

bool Utf8ToWide(std::string_view in, std::wstring& out) {
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        char32_t cp;
        int extra;
        // The lead byte gives the number of continuation bytes and its own payload bits. For E2 82
        // AC, cp starts at 2, becomes (2 << 6) | 2 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // A continuation byte (10xxxxxx) or F8 to FF cannot start a character.
            return false;
        }
        // The remaining count includes the lead byte, so a count of `extra` or less cannot hold
        // all its continuations.
        if (in.size() - i <= static_cast<size_t>(extra))
            return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // This rejects overlong forms (C0 80 decodes to 0, below 0x80), values past 0x10FFFF and
        // surrogates. On any failure `out` keeps what was decoded before it.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(static_cast<wchar_t>(cp));
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

std::string WideToUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t wc : wide) {
        // Each wchar_t is encoded as one code point: 0x20AC gives E2 82 AC.
        char32_t c = static_cast<char32_t>(wc);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// --- services behind host/Platform.h ---

namespace {

// Linux has no named mutexes in the Windows sense; the names live as long as the process,
// which is all the library relies on.
std::set<std::wstring>& MutexNames() {
    static std::set<std::wstring> names;
    return names;
}

std::wstring g_moduleError;

}  // namespace

namespace platform {

bool CreateNamedMutex(const std::wstring& name) {
    // Inserting a name already present changes nothing and still succeeds.
    MutexNames().insert(name);
    return true;
}

bool NamedMutexExists(const std::wstring& name) {
    return MutexNames().count(name) != 0;
}

std::int64_t PerformanceCounter() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Nanoseconds from the monotonic clock, matching the frequency of 1000000000 below.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t PerformanceFrequency() {
    return 1000000000;
}

bool QuerySystemOSVersion(OSVersion& out) {
    utsname u;
    if (uname(&u) != 0)
        return false;
    out = {};
    // Reads up to three leading decimal fields separated by dots. A field not followed by a dot is
    // still stored and ends the parse, and fields never reached stay 0, so a release with two
    // numbers and a suffix leaves build at 0.
    unsigned long* fields[] = {&out.major, &out.minor, &out.build};
    const char* p = u.release;
    for (unsigned long* field : fields) {
        char* end = nullptr;
        *field = std::strtoul(p, &end, 10);
        if (end == p || *end != '.')
            break;
        p = end + 1;
    }
    return true;
}

int ProcessorCount() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    // Falls back to 1 when sysconf reports no count.
    return n > 0 ? static_cast<int>(n) : 1;
}

ModuleHandle OpenModule(const std::wstring& path) {
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than at its
    // first call; RTLD_LOCAL keeps the module's symbols away from modules loaded later.
    void* module = dlopen(WideToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    // The error is cleared on every call, so ModuleError describes only the last OpenModule or
    // ModuleSymbol.
    g_moduleError.clear();
    if (!module) {
        const char* error = dlerror();
        Utf8ToWide(error ? error : "", g_moduleError);
    }
    return module;
}

void* ModuleSymbol(ModuleHandle module, const char* name) {
    void* symbol = dlsym(module, name);
    g_moduleError.clear();
    if (!symbol) {
        // The message names the symbol itself rather than taking dlerror's text.
        std::string error = std::string("symbol not found: ") + name;
        Utf8ToWide(error, g_moduleError);
    }
    return symbol;
}

void CloseModule(ModuleHandle module) {
    if (module)
        dlclose(module);
}

// Does nothing on this platform.
void DisableThreadAttachCalls(ModuleHandle) {}

std::wstring ModuleError() {
    return g_moduleError;
}

std::wstring ProgramPath() {
    char buf[4096];
    // readlink writes no terminating zero, so `n` is passed on as the length; a failure gives an
    // empty path.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::wstring wide;
    Utf8ToWide(std::string_view(buf, static_cast<size_t>(n)), wide);
    return wide;
}

std::vector<std::wstring> WideArguments(int argc, char** argv) {
    std::vector<std::wstring> args;
    for (int i = 0; i < argc; ++i) {
        std::wstring w;
        // An argument that is not valid UTF-8 keeps the part decoded before the bad byte.
        Utf8ToWide(argv[i], w);
        args.push_back(w);
    }
    return args;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    // Copies each argument's bytes as they are, with no decoding.
    return {argv, argv + argc};
}

bool StdoutIsTerminal() {
    // Each of these is true only when that stream is a terminal.
    return isatty(STDOUT_FILENO) != 0;
}
bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

}  // namespace platform
