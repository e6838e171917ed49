// libFuzzer target: any bytes as a shot from another tool (OBJ, PC2, MDD).
#include "ShotFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzShotBytes(data, size);
    return 0;
}
