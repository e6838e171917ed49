// The one checked read primitive under every reader of cache bytes (a cache file, a frame
// file, a memory buffer). A read compares the bytes remaining with the bytes wanted before it
// touches anything, so no count from a file can move a read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class BinaryFile;
struct FileIdentity;

class ByteSource {
public:
    virtual ~ByteSource() = default;

    std::int64_t Position() const { return pos_; }
    std::int64_t Size() const { return size_; }
    // The size the source has now (a file may have been cut or grown since it was opened).
    virtual std::int64_t SizeNow() { return size_; }
    std::uint64_t Remaining() const {
        return pos_ < size_ ? static_cast<std::uint64_t>(size_ - pos_) : 0;
    }

    // Reads exactly `n` bytes, or nothing when fewer remain (a short read).
    bool Read(void* dst, std::uint64_t n);
    // Moves forward by `n` bytes; false when fewer remain.
    bool Skip(std::uint64_t n);
    // Moves to an absolute offset within the source.
    bool SeekTo(std::int64_t offset);

    // Advice only, nothing is read or held by the source: the bytes at `offset` are read soon,
    // or are not wanted after all (see BinaryFile).
    virtual void ReadAhead(std::int64_t /*offset*/, std::uint64_t /*length*/) {}
    virtual void DropReadAhead(std::int64_t /*offset*/, std::uint64_t /*length*/) {}
    // Whether asking for read-ahead may pay: false while the source's last large read came at
    // the speed of memory, or before any when the file opened as fast as a file the system holds
    // (in its cache, where asking costs calls and reads nothing).
    virtual bool ReadAheadPays() const { return true; }
    // The file's identity as it is now (see BinaryFile); false for bytes that are not a file.
    virtual bool Identify(FileIdentity& /*out*/) { return false; }

protected:
    explicit ByteSource(std::int64_t size) : size_(size < 0 ? 0 : size) {}
    virtual bool ReadAt(void* dst, size_t n) = 0;  // n bytes at pos_, all known to exist
    virtual bool MoveTo(std::int64_t offset) = 0;

    std::int64_t pos_ = 0;
    std::int64_t size_ = 0;
};

// A cache file opened by wide path. Its size is taken once, when it is opened.
class FileSource : public ByteSource {
public:
    static std::unique_ptr<FileSource> Open(const std::wstring& path);
    ~FileSource() override;
    void ReadAhead(std::int64_t offset, std::uint64_t length) override;
    void DropReadAhead(std::int64_t offset, std::uint64_t length) override;
    bool ReadAheadPays() const override { return slowReads_; }
    std::int64_t SizeNow() override;
    bool Identify(FileIdentity& out) override;

private:
    FileSource(std::unique_ptr<BinaryFile> file, std::int64_t size);
    bool ReadAt(void* dst, size_t n) override;
    bool MoveTo(std::int64_t offset) override;

    std::unique_ptr<BinaryFile> file_;
    bool slowReads_ = true;
};

// Cache bytes held in memory (tests, fuzzing). The bytes are borrowed.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const unsigned char> bytes);

private:
    bool ReadAt(void* dst, size_t n) override;
    bool MoveTo(std::int64_t) override { return true; }

    std::span<const unsigned char> bytes_;
};
