// Every input a fuzzer ever failed on, replayed through the same work the fuzzer gives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "cachefile/ByteSource.h"
#include "cachefile/CacheCheck.h"
#include "fuzz/CacheFuzzBody.h"
#include "fuzz/ResourceFuzzBody.h"
#include "fuzz/SceneFuzzBody.h"
#include "fuzz/ShotFuzzBody.h"
#ifdef QS_REPLAY_SCRIPTS
#include "fuzz/ScriptFuzzBody.h"
#endif
#include "tests/support/TestHost.h"

namespace {

using FuzzRegressions = qs_test::HostTest;

// Calls `run` with the bytes of every file kept for `target`. A folder that keeps none fails:
// its inputs were lost, not passed.
template <class Run>
void Replay(const char* target, Run run) {
    // The folder is QS_FUZZ_REGRESSIONS_DIR joined with the target's folder name;
    // directory_iterator throws if that folder does not exist, and the test then fails rather than
    // passing with nothing run.
    const std::filesystem::path dir = std::filesystem::path(QS_FUZZ_REGRESSIONS_DIR) / target;
    int kept = 0;
    // The order of the files is unspecified, and each input is replayed on its own, so no input
    // may depend on another having run first.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // Reads the whole file as raw bytes; the extra parentheses keep this a variable definition
        // rather than a function declaration.
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        // Names the file in any failure raised while its bytes run.
        SCOPED_TRACE(entry.path().filename().string());
        run(bytes);
        // The .gitkeep placeholder is still replayed but adds 0 to the count, so a folder holding
        // only it fails the check below.
        kept += entry.path().filename() != ".gitkeep";
    }
    EXPECT_GT(kept, 0) << "no inputs kept in " << dir;
}

// Each test feeds every kept input to the same function the fuzzer calls for that target, and
// passes only if none of those calls fails.
TEST_F(FuzzRegressions, CacheInputsRunCleanly) {
    Replay("cache", [](const std::vector<std::uint8_t>& bytes) {
        FuzzCacheBytes(bytes.data(), bytes.size());
    });
}

TEST_F(FuzzRegressions, CheckInputsRunCleanly) {
    Replay("check", [](const std::vector<std::uint8_t>& bytes) {
        FuzzCheckBytes(bytes.data(), bytes.size());
    });
}

TEST_F(FuzzRegressions, ShotInputsRunCleanly) {
    Replay("shot", [](const std::vector<std::uint8_t>& bytes) {
        FuzzShotBytes(bytes.data(), bytes.size());
    });
}

TEST_F(FuzzRegressions, SceneInputsRunCleanly) {
    Replay("scene", [](const std::vector<std::uint8_t>& bytes) {
        FuzzSceneBytes(bytes.data(), bytes.size());
    });
}

#ifdef QS_REPLAY_SCRIPTS
// Built only when QS_REPLAY_SCRIPTS is defined; without it the script inputs are not replayed at
// all.
TEST_F(FuzzRegressions, ScriptInputsRunCleanly) {
    Replay("script", [](const std::vector<std::uint8_t>& bytes) {
        FuzzScriptBytes(bytes.data(), bytes.size());
    });
}
#endif

TEST_F(FuzzRegressions, ResourceInputsRunCleanly) {
    // This target's folder is named "resources", not after the function as the others are.
    Replay("resources", [](const std::vector<std::uint8_t>& bytes) {
        FuzzResourceBytes(bytes.data(), bytes.size());
    });
}

}  // namespace
