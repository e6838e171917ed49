// libFuzzer target: any bytes as a cache file through the full check behind `quillstream check`,
// and what it passes through the reader.
#include <cstddef>
#include <cstdint>

#include "CacheFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzCheckBytes(data, size);
    return 0;
}
