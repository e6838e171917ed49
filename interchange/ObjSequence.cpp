// Finding the files of a numbered sequence.
#include "ObjSequence.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

namespace interchange {
namespace {

// Frame numbers are cache frames: nine digits keep them inside the file's 32-bit range.
constexpr size_t kMaxDigits = 9;

// Builds the path from the bytes as a u8string, so the name is taken as UTF-8 and not in the
// platform's narrow encoding.
std::filesystem::path FsPath(const std::string& utf8) {
    return std::u8string(utf8.begin(), utf8.end());
}

// Turns a path back into UTF-8 bytes, the same encoding the pattern's prefix and suffix are in, so
// listed names compare byte for byte.
std::string Utf8(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

// Either separator counts, so both "out/shot_#.obj" and "out\shot_#.obj" give 4; a bare name gives
// 0.
size_t NameStart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The number `name` has between `prefix` and `suffix`, or -1.
std::int64_t NumberIn(const std::string& name, const std::string& prefix,
                      const std::string& suffix) {
    // At least one character must lie between prefix and suffix; with prefix "shot_" and suffix
    // ".obj", "shot_.obj" is refused here.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix))
        return -1;
    const std::string_view digits(name.data() + prefix.size(),
                                  name.size() - prefix.size() - suffix.size());
    // The digit count need not match the number of '#': "shot_##.obj" takes both shot_7.obj (7)
    // and shot_0012.obj (12), leading zeros included.
    if (digits.size() > kMaxDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    std::int64_t n = 0;
    // The digits were all checked and are at most nine, so the value fits and the result needs no
    // check.
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return n;
}

}  // namespace

// A '#' in the folder part is not a pattern.
bool IsSequencePattern(const std::string& path) {
    return path.find('#', NameStart(path)) != std::string::npos;
}

ReadStatus FindSequence(const std::string& pattern, std::vector<SequenceFile>& files) {
    files.clear();
    const size_t nameAt = NameStart(pattern);
    // For "out/shot_####.obj": folder "out/", prefix "shot_", suffix ".obj"; a pattern ending in
    // '#' has an empty suffix.
    const size_t first = pattern.find('#', nameAt);
    if (first == std::string::npos)
        return ReadStatus::Error(pattern + ": a sequence is named with # for the frame number");
    const size_t last = pattern.find_first_not_of('#', first);
    const std::string folder = pattern.substr(0, nameAt);
    const std::string prefix = pattern.substr(nameAt, first - nameAt);
    const std::string suffix = last == std::string::npos ? "" : pattern.substr(last);
    // A second run, as in "a_##_##.obj", leaves a '#' in the suffix.
    if (suffix.find('#') != std::string::npos)
        return ReadStatus::Error(pattern + ": the frame number is one run of #");

    std::error_code ec;
    // An empty folder lists the current directory, while found paths stay relative as folder +
    // name.
    const std::filesystem::path dir = FsPath(folder.empty() ? "." : folder);
    // The error_code overloads end the loop with `ec` set instead of throwing.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = Utf8(it->path().filename());
        const std::int64_t n = NumberIn(name, prefix, suffix);
        if (n >= 0)
            files.push_back({n, folder + name});
    }
    if (ec)
        return ReadStatus::Error(
            fmt::format("{}: its folder could not be listed: {}", pattern, ec.message()));
    if (files.empty())
        return ReadStatus::Error(pattern + ": no file matches");
    std::sort(files.begin(), files.end(),
              [](const SequenceFile& a, const SequenceFile& b) { return a.number < b.number; });
    // After sorting, equal numbers are neighbours (shot_1.obj and shot_01.obj both hold 1), and 3
    // followed by 5 reports frame 4 missing; the first number may be anything.
    for (size_t i = 1; i < files.size(); ++i) {
        if (files[i].number == files[i - 1].number)
            return ReadStatus::Error(fmt::format("{} and {} both hold frame {}", files[i - 1].path,
                                                 files[i].path, files[i].number));
        if (files[i].number != files[i - 1].number + 1)
            return ReadStatus::Error(fmt::format("{}: frame {} is missing between {} and {}",
                                                 pattern, files[i - 1].number + 1,
                                                 files[i - 1].path, files[i].path));
    }
    return ReadStatus::Ok();
}

}  // namespace interchange
