// Temporary cache files. The module is built for POSIX systems only, where these calls are
// the system's own.
#include "TempCacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "Errors.h"
#include "PathText.h"
#include "host/BinaryFile.h"

namespace qspy {
namespace {

// Writes to a descriptor of its own (a duplicate), so that closing it leaves the temporary
// file's descriptor open.
class DescriptorOutFile final : public BinaryOutFile {
public:
    explicit DescriptorOutFile(int fd) : fd_(fd) {}
    ~DescriptorOutFile() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Write(const void* src, size_t n) override {
        const char* p = static_cast<const char*>(src);
        while (n > 0) {
            const ssize_t w = ::write(fd_, p, n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            p += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }
    bool Close() override {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) == 0;
    }

private:
    int fd_;
};

// The process's file creation mask, read without setting it (umask() would change it for
// every thread meanwhile); the usual 022 where the system does not tell.
mode_t CreationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

bool WriteAt(int fd, std::span<const unsigned char> bytes, off_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   offset + static_cast<off_t>(done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

TempCacheFile::TempCacheFile(const std::filesystem::path& finalPath) : final_(finalPath) {
    WidePathOf(finalPath);  // refuses a name the library could not write
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::symlink_status(final_, ec).type();
    if (type != std::filesystem::file_type::regular &&
        type != std::filesystem::file_type::not_found)
        throw Error(Utf8Path(final_) + " exists and is not a regular file: it is left as it is");
    // mkstemp creates the file with O_EXCL under a name no one else has, in the final file's
    // folder so that the rename stays on one file system.
    std::string pattern = Utf8Path(final_) + ".partial-XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0)
        Fail(errno);
    temp_ = std::filesystem::path(std::u8string(pattern.begin(), pattern.end()));
    // mkstemp's 0600 would keep a cache from the rest of the pipeline: the mode a new file gets.
    ::fchmod(fd_, 0666 & ~CreationMask());
}

TempCacheFile::~TempCacheFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !temp_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
    }
}

std::unique_ptr<BinaryOutFile> TempCacheFile::TakeWriter() {
    const int fd = ::dup(fd_);
    if (fd < 0)
        Fail(errno);
    return std::make_unique<DescriptorOutFile>(fd);
}

void TempCacheFile::Commit(std::span<const unsigned char> start) {
    if (!WriteAt(fd_, start, 0) || ::fsync(fd_) != 0)
        Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail(errno);
    std::error_code ec;
    std::filesystem::rename(temp_, final_, ec);
    if (ec)
        throw Error(Utf8Path(final_) + " could not be written: " + ec.message());
    committed_ = true;
}

void TempCacheFile::Fail(int error) const {
    throw Error(Utf8Path(final_) + " could not be written: " + std::strerror(error));
}

}  // namespace qspy
