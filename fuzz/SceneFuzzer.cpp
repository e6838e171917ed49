// libFuzzer target: any bytes as a scene file.
#include "SceneFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSceneBytes(data, size);
    return 0;
}
