// A cache written under a temporary name beside its final one and renamed onto it when
// complete: the temporary file is created exclusively under a unique name (never through a
// link), removed on every way out that is not a success, and a final name that exists but is
// not a regular file is refused. The start of the file may be rewritten once the samples are
// all written (the HEAD states the range, known only at the end of a stream).
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

class BinaryOutFile;

namespace qspy {

class TempCacheFile {
public:
    // Creates the temporary file; Error when it cannot be.
    explicit TempCacheFile(const std::filesystem::path& finalPath);
    // Removes the temporary file unless Commit succeeded.
    ~TempCacheFile();
    TempCacheFile(const TempCacheFile&) = delete;
    TempCacheFile& operator=(const TempCacheFile&) = delete;

    // The file to write through, once; closing it leaves the start rewritable.
    std::unique_ptr<BinaryOutFile> TakeWriter();
    // Writes `bytes` over the start of the written file, makes it durable and renames it onto
    // the final name. Error naming the file when any of that fails.
    void Commit(std::span<const unsigned char> start);
    // The reason for the last failed system call, as an Error about the final file.
    [[noreturn]] void Fail(int error) const;

private:
    std::filesystem::path final_;
    std::filesystem::path temp_;
    int fd_ = -1;  // kept open beside the writer's own descriptor, for rewriting the start
    bool committed_ = false;
};

}  // namespace qspy
