// libFuzzer target: any bytes as a compiled resource file and as a dialog template. Seeded with
// the plug-in's own compiled resource file.
#include <cstddef>
#include <cstdint>

#include "ResourceFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzResourceBytes(data, size);
    return 0;
}
