// Files are created through the host's wide-path file access.
#include "WideFile.h"

#include "host/BinaryFile.h"

namespace cachewriter {

bool WriteBytesToFile(const std::wstring& path, std::span<const unsigned char> bytes) {
    return WriteBinaryFile(path, bytes);
}

}  // namespace cachewriter
