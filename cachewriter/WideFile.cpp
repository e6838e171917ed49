// Files are created through the C runtime: _wfopen on Windows, UTF-8 paths elsewhere.
#include "WideFile.h"

#include <cstdio>

#include "host/TextConvert.h"

namespace cachewriter {

bool WriteBytesToFile(const std::wstring& path, std::span<const unsigned char> bytes) {
    if (path.empty()) return false;
#ifdef _WIN32
    std::FILE* f = _wfopen(path.c_str(), L"wb");
#else
    std::FILE* f = std::fopen(WideToUtf8(path).c_str(), "wb");
#endif
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

}  // namespace cachewriter
