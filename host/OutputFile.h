// Files written under a name the user gives (exports, pictures, caches, scenes). The bytes go to
// a temporary file created exclusively under a unique name in the same folder, never through a
// link; it takes the name only once it is complete, so the name holds the old file or the whole
// new one, never a part; the file is on the disk before it takes the name, and the folder's new
// entry after, so that a machine that loses power leaves the old file or the new one. A name
// that exists and is not a regular file (a folder, a link, a
// device, a pipe) is refused and left as it is. An interrupt (Ctrl+C, a request to terminate)
// removes every temporary file still open before the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "BinaryFile.h"

class OutputFile : public BinaryOutFile {
public:
    explicit OutputFile(std::wstring path);
    // Removes the temporary file unless it was given its name.
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Refuses a name that is not a regular file, then creates the temporary file. False with
    // Reason() set when either fails.
    bool Open();
    bool Write(const void* src, size_t n) override;
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Writes `bytes` over what was written from `offset` (a head known only once the rest is
    // written); later writes still go to the end. Before Close.
    bool WriteAt(std::uint64_t offset, std::span<const unsigned char> bytes);
    // Ends the writing: the temporary file is complete, on the disk and closed, not yet named.
    // False with Reason() set when something was not written.
    bool Close() override;
    // Closes the file if still open and gives it its name, then puts the folder's new entry on
    // the disk. False with Reason() set, the temporary file removed and the name untouched,
    // when that fails (or, the file named, when its folder could not be synced).
    bool Commit();

    const std::wstring& Path() const { return path_; }
    // Why the last step failed ("No space left on device").
    const std::wstring& Reason() const { return reason_; }
    // "<path> could not be written: <reason>".
    std::wstring ErrorText() const;

    // A temporary file not yet named (defined where they are listed).
    struct Pending;

private:
    bool Fail(std::wstring reason);
    void Discard();

    std::wstring path_;
    std::wstring reason_;
    std::unique_ptr<Pending> pending_;
    int fd_ = -1;
    bool failed_ = false;
};

// An output for a writer that takes ownership of the file it writes: what it writes and its
// Close go to `file`, which stays the caller's to commit.
std::unique_ptr<BinaryOutFile> WritingInto(OutputFile& file);

// Writes `bytes` whole to `path` through an OutputFile; false with `error` set to its
// ErrorText() when it cannot be written.
bool WriteOutputFile(const std::wstring& path, std::span<const unsigned char> bytes,
                     std::wstring& error);
