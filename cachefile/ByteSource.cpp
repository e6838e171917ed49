// Checked reads over files and memory.
#include "ByteSource.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

#include "host/BinaryFile.h"

namespace {

// The system reads no more ahead of one request of ours than the read-ahead window of the file's
// mount: 128 KB by default on network file systems and FUSE mounts, as on most disks, whatever
// the request asks. Asked for in pieces of that size, the whole range is read, its pieces in
// flight side by side where the mount allows it (a network share, where each read waits out its
// round trip, then serves a sample in one round trip instead of one per piece).
constexpr std::uint64_t kAdvicePieceBytes = 128 * 1024;

// A read of at least a piece that comes faster than this came from the system's cache (memory
// copies at several GB/s; a disk that reads so fast needs no advice either).
constexpr double kCachedBytesPerSecond = 1.5e9;
// Opening a file whose name and attributes are in the system's memory takes microseconds; one
// on a network share waits for the server (a fraction of a millisecond at the least).
constexpr double kSlowOpenSeconds = 150e-6;

}  // namespace

bool ByteSource::Read(void* dst, std::uint64_t n) {
    if (Remaining() < n)
        return false;
    if (n == 0)
        return true;
    if (n > std::numeric_limits<size_t>::max())
        return false;
    if (!ReadAt(dst, static_cast<size_t>(n))) {
        // The file changed under us (shorter than when it was opened): resynchronise.
        MoveTo(pos_);
        return false;
    }
    pos_ += static_cast<std::int64_t>(n);
    return true;
}

bool ByteSource::Skip(std::uint64_t n) {
    if (Remaining() < n)
        return false;
    return SeekTo(pos_ + static_cast<std::int64_t>(n));
}

bool ByteSource::SeekTo(std::int64_t offset) {
    if (offset < 0 || offset > size_)
        return false;
    if (!MoveTo(offset))
        return false;
    pos_ = offset;
    return true;
}

std::unique_ptr<FileSource> FileSource::Open(const std::wstring& path) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<BinaryFile> file = BinaryFile::OpenRead(path);
    if (!file)
        return nullptr;
    std::int64_t size = file->Size();
    if (size < 0)
        return nullptr;
    // Until a large read says otherwise: a file opened as slowly as a round trip to a server
    // or a disk takes is read from there.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    auto source = std::unique_ptr<FileSource>(new FileSource(std::move(file), size));
    source->slowReads_ = took.count() > kSlowOpenSeconds;
    return source;
}

FileSource::FileSource(std::unique_ptr<BinaryFile> file, std::int64_t size)
    : ByteSource(size), file_(std::move(file)) {}

FileSource::~FileSource() = default;

void FileSource::ReadAhead(std::int64_t offset, std::uint64_t length) {
    if (offset < 0)
        return;
    for (std::uint64_t done = 0; done < length; done += kAdvicePieceBytes)
        file_->WillNeed(offset + static_cast<std::int64_t>(done),
                        std::min(kAdvicePieceBytes, length - done));
}

void FileSource::DropReadAhead(std::int64_t offset, std::uint64_t length) {
    file_->DontNeed(offset, length);
}

std::int64_t FileSource::SizeNow() {
    return file_->Size();
}

bool FileSource::Identify(FileIdentity& out) {
    return file_->Identify(out);
}

bool FileSource::ReadAt(void* dst, size_t n) {
    if (n < kAdvicePieceBytes)
        return file_->Read(dst, n) == n;
    const auto start = std::chrono::steady_clock::now();
    const bool read = file_->Read(dst, n) == n;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    slowReads_ = took.count() * kCachedBytesPerSecond > static_cast<double>(n);
    return read;
}

bool FileSource::MoveTo(std::int64_t offset) {
    return file_->Seek(offset);
}

MemorySource::MemorySource(std::span<const unsigned char> bytes)
    : ByteSource(static_cast<std::int64_t>(bytes.size())), bytes_(bytes) {}

bool MemorySource::ReadAt(void* dst, size_t n) {
    std::memcpy(dst, bytes_.data() + pos_, n);
    return true;
}
