// Writing through a temporary file that takes its name when complete.
#include "OutputFile.h"

#include <cerrno>

#include "Platform.h"
#include "TextConvert.h"
#include "platform/OutputFileSystem.h"

namespace out = platform::output;

// A temporary file not yet named, in the list an interrupt walks to remove them all.
struct OutputFile::Pending {
    out::NativePath temp;
    Pending* prev = nullptr;
    Pending* next = nullptr;
};

namespace {

OutputFile::Pending* g_pending = nullptr;

void RemoveAllPending() {
    for (OutputFile::Pending* p = g_pending; p; p = p->next)
        out::Remove(p->temp);
}

void Link(OutputFile::Pending* p) {
    out::CleanUpOnInterrupt(RemoveAllPending);
    const out::InterruptGuard guard;
    p->next = g_pending;
    if (g_pending)
        g_pending->prev = p;
    g_pending = p;
}

void Unlink(OutputFile::Pending* p) {
    const out::InterruptGuard guard;
    if (p->prev)
        p->prev->next = p->next;
    else
        g_pending = p->next;
    if (p->next)
        p->next->prev = p->prev;
    p->prev = p->next = nullptr;
}

// ".NAME.0123abcd.partial" beside `path`: hidden where names starting with a dot are, and short
// enough that a name the system takes gives a temporary name it takes too.
std::wstring TemporaryName(const std::wstring& path, unsigned long long number) {
    const size_t slash = path.find_last_of(platform::kPathSeparator == L'/' ? L"/" : L"\\/");
    const size_t nameAt = slash == std::wstring::npos ? 0 : slash + 1;
    const std::wstring name = path.substr(nameAt, 24);
    std::wstring hex(8, L'0');
    for (int i = 7; i >= 0; --i, number >>= 4)
        hex[static_cast<size_t>(i)] = L"0123456789abcdef"[number & 0xF];
    return path.substr(0, nameAt) + L"." + name + L"." + hex + L".partial";
}

}  // namespace

OutputFile::OutputFile(std::wstring path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Discard() {
    if (fd_ >= 0)
        out::CloseFile(fd_);
    fd_ = -1;
    if (pending_) {
        out::Remove(pending_->temp);
        Unlink(pending_.get());
        pending_.reset();
    }
}

bool OutputFile::Fail(std::wstring reason) {
    reason_ = std::move(reason);
    failed_ = true;
    Discard();
    return false;
}

bool OutputFile::Open() {
    if (path_.empty())
        return Fail(L"the name is empty");
    const out::NativePath target = out::Native(path_);
    if (const std::wstring kind = out::NonRegularKind(target); !kind.empty())
        return Fail(L"it exists and is not a regular file (" + kind + L")");
    auto pending = std::make_unique<Pending>();
    // A name taken by another writer, or planted, is never opened: another is tried.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        pending->temp = out::Native(TemporaryName(path_, out::UniqueNumber()));
        fd_ = out::CreateNew(pending->temp);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0)
        return Fail(out::LastError());
    pending_ = std::move(pending);
    Link(pending_.get());
    return true;
}

bool OutputFile::Write(const void* src, size_t n) {
    if (failed_ || fd_ < 0)
        return false;
    if (!out::WriteAll(fd_, src, n))
        return Fail(out::LastError());
    return true;
}

bool OutputFile::WriteAt(std::uint64_t offset, std::span<const unsigned char> bytes) {
    if (failed_ || fd_ < 0)
        return false;
    if (!out::WriteAllAt(fd_, offset, bytes.data(), bytes.size()))
        return Fail(out::LastError());
    return true;
}

// The file is on the disk before it is closed: a name given to it after a power loss holds the
// whole file, never an empty or partial one.
bool OutputFile::Close() {
    if (failed_ || !pending_)
        return false;
    if (fd_ >= 0) {
        const int fd = fd_;
        fd_ = -1;
        if (!out::SyncFile(fd)) {
            fd_ = fd;  // closed by Fail
            return Fail(out::LastError());
        }
        if (!out::CloseFile(fd))
            return Fail(out::LastError());
    }
    return true;
}

bool OutputFile::Commit() {
    if (!Close())
        return false;
    const out::NativePath target = out::Native(path_);
    // Something else may have taken the name while the file was written.
    if (const std::wstring kind = out::NonRegularKind(target); !kind.empty())
        return Fail(L"it exists and is not a regular file (" + kind + L")");
    if (!out::Rename(pending_->temp, target))
        return Fail(out::LastError());
    Unlink(pending_.get());
    pending_.reset();
    // The new name itself on the disk: the folder's entry. The file has its name by now, so a
    // folder that cannot be synced is said but the file stays.
    if (!out::SyncFolderOf(target)) {
        reason_ = L"its folder could not be synced: " + out::LastError();
        return false;
    }
    return true;
}

std::wstring OutputFile::ErrorText() const {
    return path_ + L" could not be written: " + reason_;
}

namespace {

class BorrowedOutputFile : public BinaryOutFile {
public:
    explicit BorrowedOutputFile(OutputFile& file) : file_(file) {}
    bool Write(const void* src, size_t n) override { return file_.Write(src, n); }
    bool Close() override { return file_.Close(); }

private:
    OutputFile& file_;
};

}  // namespace

std::unique_ptr<BinaryOutFile> WritingInto(OutputFile& file) {
    return std::make_unique<BorrowedOutputFile>(file);
}

bool WriteOutputFile(const std::wstring& path, std::span<const unsigned char> bytes,
                     std::wstring& error) {
    OutputFile file(path);
    if (file.Open() && file.Write(bytes.data(), bytes.size()) && file.Commit())
        return true;
    error = file.ErrorText();
    return false;
}
