// Paths and the texts about files that the session, the program and the Python module share.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillstream {

// A UTF-8 path (as given on a command line or by a script) as the library's wide text; throws
// std::invalid_argument for bytes that are not UTF-8.
std::wstring WidePath(const std::string& utf8);

// A UTF-8 path as a file-system path, whatever the process locale.
std::filesystem::path Utf8Path(const std::string& utf8);

// The error line "<who>: <message>" on stderr; `who` is "quillstream <command>".
void PrintError(const std::string& who, const std::string& message);
// The system's text for an errno value ("No such file or directory").
std::string SystemReason(int error);
// "<path> could not be opened for reading: <reason>", the reason found by opening it again.
std::string CannotOpenText(const std::string& path);
// The files a command reads from the cache `path`: the file, and when it is a file of a
// multi-file set every frame file of the set beside it.
std::vector<std::string> CacheInputFiles(const std::string& path);
// When the output `out` is one of `inputs` (the same file by identity, whatever the spelling or
// link that names it): the usage error "<out> is <input>, an input of this command; ...".
// Empty otherwise, and when `out` does not exist yet.
std::string OutputOverInput(const std::string& out, const std::vector<std::string>& inputs);

}  // namespace quillstream
