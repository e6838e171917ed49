// libFuzzer target: any bytes as a cache file through the full check behind `quillstream check`.
#include <cstddef>
#include <cstdint>
#include <span>

#include "cachefile/ByteSource.h"
#include "cachefile/CacheCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemorySource file(std::span<const unsigned char>(data, size));
    // A multi-file set's other frames are looked for beside a path where none exists.
    CheckCache(file, L"/nonexistent/quillstream-fuzz/check0000.hmf");
    return 0;
}
