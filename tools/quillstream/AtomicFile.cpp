// Writing through a temporary name.
#include "AtomicFile.h"

#include <system_error>

#include "host/Platform.h"

namespace quillstream {

// Building the path from a std::u8string makes the bytes count as UTF-8; a path built from a plain
// std::string would read them in the native narrow encoding.
std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

AtomicFile::AtomicFile(const std::string& path) : final_(Utf8Path(path)) {
    // Beside the final file, so that the rename stays on one file system.
    temp_ = final_;
    // For example, "out.hmf" is written as "out.hmf.partial", and Open truncates any file already
    // under that name.
    temp_ += ".partial";
}

AtomicFile::~AtomicFile() {
    // After a successful Commit the temporary name no longer exists, so there is nothing to clean
    // up.
    if (committed_)
        return;
    // The stream is closed first so that the file is not held open while it is removed.
    if (out_.is_open())
        out_.close();
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing, and a failed removal is ignored.
    std::filesystem::remove(temp_, ec);
}

bool AtomicFile::Open() {
    out_.open(temp_, std::ios::binary | std::ios::trunc);
    return out_.is_open();
}

bool AtomicFile::Commit(std::string& error) {
    // Flushing before the state is read makes a failed write of still-buffered bytes count. Close
    // can fail as well, which is why fail() is tested again after closing.
    out_.flush();
    const bool written = static_cast<bool>(out_);
    out_.close();
    if (!written || out_.fail()) {
        error = "the file could not be written completely";
        return false;
    }
    std::error_code ec;
    // The rename replaces an existing final file. If the rename fails, the temporary file stays
    // until the destructor removes it.
    std::filesystem::rename(temp_, final_, ec);
    if (ec) {
        error = "the finished file could not take its name: " + ec.message();
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace quillstream
