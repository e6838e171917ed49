// An output file written under a temporary name beside its own and renamed onto it when
// complete, so that an interrupted or failed write never leaves a partial file under the name.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace quillstream {

class AtomicFile {
public:
    // `path` is UTF-8, as it came from the command line.
    explicit AtomicFile(const std::string& path);
    // Removes the temporary file unless Commit succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the temporary file could not be created.
    bool Open();
    std::ofstream& Stream() { return out_; }
    // Closes the file and renames it onto the final name. False, with the file removed, when
    // something was not written; `error` says why.
    bool Commit(std::string& error);

private:
    std::filesystem::path final_;
    std::filesystem::path temp_;
    std::ofstream out_;
    bool committed_ = false;
};

// A UTF-8 command-line path as a file-system path, whatever the process locale.
std::filesystem::path Utf8Path(const std::string& utf8);

}  // namespace quillstream
