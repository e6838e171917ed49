// The system's own file calls, as plainly as a baseline loop uses them: pread on POSIX systems,
// ReadFile on Windows, the file pointer moved only for a jump; and asking the system to drop a file
// from its page cache.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

class PlainFile {
public:
    // Opens `path` (UTF-8) for reading; Ok() says whether it did.
    explicit PlainFile(const std::string& path);
    ~PlainFile();
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;

    bool Ok() const;
    std::uint64_t Size() const { return size_; }
    // Exactly `bytes` at `offset` into `into`, in one call.
    bool ReadAt(std::uint64_t offset, void* into, std::uint32_t bytes);

private:
    void* handle_ = nullptr;     // the Windows handle
    std::uint64_t pointer_ = 0;  // its file pointer; all bits set when not known
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Drops the file's pages from the system's page cache and checks that they are gone: an empty
// string when they are, otherwise why not ("12% of it is still resident", "not on Windows").
std::string EvictFromPageCache(const std::string& path);

}  // namespace bench
