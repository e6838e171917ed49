// Paths from Python (str or os.PathLike) as the UTF-8 and wide text the library takes. A name
// that is not valid UTF-8 is refused rather than changed into another name.
#pragma once

#include <filesystem>
#include <string>

namespace qspy {

std::string Utf8Path(const std::filesystem::path& path);
std::wstring WidePathOf(const std::filesystem::path& path);
// The absolute path, as the library keeps it for its later reads.
std::wstring AbsoluteWidePath(const std::filesystem::path& path);

}  // namespace qspy
