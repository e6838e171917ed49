#include "PlainFile.h"

#include <cstdio>

#ifdef _WIN32
#include "host/SystemWindows.h"
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>
#endif

namespace bench {

#ifdef _WIN32

namespace {
std::wstring Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, w.data(), n);
    w.resize(w.size() - 1);
    return w;
}
}  // namespace

PlainFile::PlainFile(const std::string& path) {
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size{};
    if (h != INVALID_HANDLE_VALUE && GetFileSizeEx(h, &size)) {
        handle_ = h;
        size_ = static_cast<std::uint64_t>(size.QuadPart);
    } else if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
    }
}

PlainFile::~PlainFile() {
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
}

bool PlainFile::Ok() const {
    return handle_ != nullptr;
}

// The file pointer is moved only when the read does not start where the last one ended: a
// plain ReadFile from the pointer costs less than one at an OVERLAPPED offset (under Wine, by
// about half the crowd's frame), and the library reads the same way.
bool PlainFile::ReadAt(std::uint64_t offset, void* into, std::uint32_t bytes) {
    const auto h = static_cast<HANDLE>(handle_);
    if (offset != pointer_) {
        LARGE_INTEGER to{};
        to.QuadPart = static_cast<LONGLONG>(offset);
        pointer_ = ~std::uint64_t{0};
        if (!SetFilePointerEx(h, to, nullptr, FILE_BEGIN))
            return false;
        pointer_ = offset;
    }
    DWORD got = 0;
    const bool ok = ReadFile(h, into, bytes, &got, nullptr) && got == bytes;
    pointer_ = ok ? offset + bytes : ~std::uint64_t{0};
    return ok;
}

std::string EvictFromPageCache(const std::string&) {
    return "the system offers no call that drops one file from its cache";
}

#else

PlainFile::PlainFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) {
    if (fd_ >= 0)
        size_ = static_cast<std::uint64_t>(::lseek(fd_, 0, SEEK_END));
}

PlainFile::~PlainFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool PlainFile::Ok() const {
    return fd_ >= 0;
}

bool PlainFile::ReadAt(std::uint64_t offset, void* into, std::uint32_t bytes) {
    return ::pread(fd_, into, bytes, static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes);
}

namespace {

// Share of the file's pages in the page cache, as mincore reports them; negative on failure.
double ResidentShare(int fd, std::uint64_t size) {
    if (size == 0)
        return 0.0;
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return -1.0;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> pages((size + page - 1) / page);
    double share = -1.0;
    if (::mincore(map, size, pages.data()) == 0) {
        size_t resident = 0;
        for (unsigned char p : pages)
            resident += p & 1;
        share = static_cast<double>(resident) / static_cast<double>(pages.size());
    }
    ::munmap(map, size);
    return share;
}

}  // namespace

std::string EvictFromPageCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "it cannot be opened";
    const auto size = static_cast<std::uint64_t>(::lseek(fd, 0, SEEK_END));
    // Only clean pages can be dropped: a freshly written file is written back first.
    ::fdatasync(fd);
    // Pages still being read (the read-ahead a player asked for just before) cannot be dropped
    // until they have arrived: dropped again once they have.
    double share = -1.0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt > 0)
            ::usleep(10000);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        share = ResidentShare(fd, size);
        // The records a loaded cache keeps reading may come back at once; whole samples may not.
        if (share >= 0 && share <= 0.01)
            break;
    }
    ::close(fd);
    if (share < 0)
        return "mincore cannot tell which of its pages are resident";
    if (share > 0.01) {
        char why[128];
        std::snprintf(why, sizeof why,
                      "%.0f%% of it stays resident after POSIX_FADV_DONTNEED, 20 times in 0.2 s",
                      share * 100.0);
        return why;
    }
    return {};
}

#endif

}  // namespace bench
