// Writing a whole file named by a wide path.
#pragma once

#include <span>
#include <string>

namespace cachewriter {

bool WriteBytesToFile(const std::wstring& path, std::span<const unsigned char> bytes);

}  // namespace cachewriter
