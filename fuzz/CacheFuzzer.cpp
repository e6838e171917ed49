// libFuzzer target: any bytes as a cache file, through summary, load and on-demand reads.
#include "CacheFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzCacheBytes(data, size);
    return 0;
}
