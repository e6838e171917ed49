// Binary access to files named by wide paths (the runtime's _wfopen family on Windows, UTF-8
// paths elsewhere).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// What tells one file from another, and one version of a file from the next: the file itself
// (device and inode; volume serial number and file index), its size and when it was last
// written (nanoseconds where the system keeps them; 100 ns units on Windows).
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    std::int64_t size = -1;
    std::int64_t modified = 0;
    bool operator==(const FileIdentity&) const = default;
};

class BinaryFile {
public:
    virtual ~BinaryFile() = default;
    // Reads up to `n` bytes; returns how many arrived.
    virtual size_t Read(void* dst, size_t n) = 0;
    virtual bool Seek(std::int64_t offset) = 0;
    virtual std::int64_t Tell() = 0;
    // Size of the file in bytes, or -1 when it cannot be told.
    virtual std::int64_t Size() = 0;
    // Advice only: the bytes at `offset` are read soon (the system may start reading them into
    // its file cache now, without the caller waiting), or are not wanted after all. Where the
    // system takes no such advice, nothing happens.
    virtual void WillNeed(std::int64_t /*offset*/, std::uint64_t /*length*/) {}
    virtual void DontNeed(std::int64_t /*offset*/, std::uint64_t /*length*/) {}
    // The identity of the open file as it is now; false when the system cannot tell it.
    virtual bool Identify(FileIdentity& /*out*/) { return false; }

    // Opens `path` for binary reading; null when it cannot be opened. Others may read, write,
    // rename over and delete the file while it is open: the handle goes on reading the file
    // it opened.
    static std::unique_ptr<BinaryFile> OpenRead(const std::wstring& path);
};

// A file written from its start, piece by piece, for files too large to assemble in memory.
// When a call fails, errno tells why (the C runtime of every platform sets it).
class BinaryOutFile {
public:
    virtual ~BinaryOutFile() = default;
    // Appends `n` bytes; false when not all of them were written.
    virtual bool Write(const void* src, size_t n) = 0;
    // Writes what is still buffered and closes the file; false when that fails. Destroying an
    // open file closes it without reporting.
    virtual bool Close() = 0;

    // Creates or truncates `path`; null when it cannot be created.
    static std::unique_ptr<BinaryOutFile> Create(const std::wstring& path);
};

// Creates or truncates `path` and writes `bytes` to it; false when it cannot be written whole.
bool WriteBinaryFile(const std::wstring& path, std::span<const unsigned char> bytes);
