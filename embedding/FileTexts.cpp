// Paths and the texts about files that the session, the program and the Python module share:
// UTF-8 paths as the library's wide text, one-line errors, and why a file cannot be read.
#include "embedding/FileTexts.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "cachefile/FileSummary.h"
#include "host/BinaryFile.h"
#include "host/TextConvert.h"
#include "interchange/InputKind.h"

namespace quillstream {

std::wstring WidePath(const std::string& utf8) {
    std::wstring wide;
    // A prefix of the bytes would name another file.
    if (!Utf8ToWide(utf8, wide))
        throw std::invalid_argument("a path is not UTF-8 text");
    return wide;
}

std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void PrintError(const std::string& who, const std::string& message) {
    std::string line = who + ": " + message;
    // One line, whatever the message holds: scripts read errors line by line.
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::cerr << line << std::endl;
}

std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

namespace {

// The frame files of a multi-file set beside `named` whose names are `stem`, four digits and
// ".hmf", in name order.
std::vector<std::string> SetFiles(const std::filesystem::path& named, const std::u8string& stem) {
    std::vector<std::string> files;
    std::error_code ec;
    const std::filesystem::path folder =
        named.has_parent_path() ? named.parent_path() : std::filesystem::path(".");
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::u8string name = it->path().filename().u8string();
        if (name.size() != stem.size() + hmf::kFrameSuffixLength || !name.starts_with(stem) ||
            !name.ends_with(u8".hmf"))
            continue;
        const std::u8string digits = name.substr(stem.size(), 4);
        if (std::all_of(digits.begin(), digits.end(),
                        [](char8_t c) { return c >= '0' && c <= '9'; })) {
            // Named as the user named the file beside them.
            const std::u8string full =
                (named.has_parent_path() ? it->path() : it->path().filename()).u8string();
            files.emplace_back(full.begin(), full.end());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::string CannotOpenText(const std::string& path) {
    const std::string what = path + " could not be opened for reading: ";
    if (const std::string why = interchange::NotAFileReason(path); !why.empty())
        return what + why;
    errno = 0;
    const bool opensNow = BinaryFile::OpenRead(WidePath(path)) != nullptr;
    const int error = errno;
    if (opensNow || error == 0)
        return path + " could not be opened for reading";
    // "make shot.hmf --multi-file" writes shot0000.hmf and on: the set is opened by one of them.
    const std::filesystem::path named = Utf8Path(path);
    const std::u8string base = named.filename().u8string();
    if (error == ENOENT && base.ends_with(u8".hmf"))
        if (const std::vector<std::string> set = SetFiles(named, base.substr(0, base.size() - 4));
            !set.empty())
            return what + SystemReason(error) + " (a multi-file set is opened by one of its " +
                   "files, such as " + set.front() + ")";
    return what + SystemReason(error);
}

std::vector<std::string> CacheInputFiles(const std::string& path) {
    std::vector<std::string> files{path};
    const FileSummaryTexts summary = ReadFileSummary(WidePath(path));
    if (!summary.headRead || (summary.head.flags & hmf::kFlagMultiFile) == 0)
        return files;
    // The set's files differ from the one named only in their frame digits.
    const std::filesystem::path named = Utf8Path(path);
    const std::u8string base = named.filename().u8string();
    if (base.size() < hmf::kFrameSuffixLength)
        return files;
    for (std::string& f : SetFiles(named, base.substr(0, base.size() - hmf::kFrameSuffixLength)))
        files.push_back(std::move(f));
    return files;
}

std::string OutputOverInput(const std::string& out, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        std::error_code ec;
        if (std::filesystem::equivalent(Utf8Path(out), Utf8Path(input), ec) && !ec)
            return out + (out == input ? " is" : " is " + input + ",") +
                   " an input of this command; write the output to another file (nothing was "
                   "written)";
    }
    return {};
}

}  // namespace quillstream
