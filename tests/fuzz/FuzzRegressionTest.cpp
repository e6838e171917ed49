// Every input a fuzzer ever failed on, replayed through the same work the fuzzer gives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/CacheFuzzBody.h"
#include "tests/support/TestHost.h"

namespace {

using FuzzRegressions = qs_test::HostTest;

TEST_F(FuzzRegressions, CacheInputsRunCleanly) {
    int replayed = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(QS_FUZZ_REGRESSIONS_DIR "/cache")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        FuzzCacheBytes(bytes.data(), bytes.size());
        ++replayed;
    }
    RecordProperty("replayed", replayed);
}

}  // namespace
