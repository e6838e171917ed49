// libFuzzer target: any bytes as a generated console script.
#include "ScriptFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzScriptBytes(data, size);
    return 0;
}
