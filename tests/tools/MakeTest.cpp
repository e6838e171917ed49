// `quillstream make`: the versions and frame-file sets it writes, and what it says first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ToolProcess.h"

using namespace qs_test;

// With --multi-file, the base name given without ".hmf" gets a four-digit frame number starting at
// 0000: three frames give files 0000 to 0002, and the test checks that no 0003 exists.
TEST(MakeCommand, MakeWritesVersionsAndFrameFileSets) {
    const std::string base = Scratch(L"set");
    ToolRun make = Quillstream("make " + Quote(base + ".hmf") +
                               " --multi-file --frames 3 --steps 2 --version 5 --no-tverts");
    ASSERT_EQ(make.code, 0) << make.err;
    for (const char* suffix : {"0000.hmf", "0001.hmf", "0002.hmf"})
        EXPECT_TRUE(std::filesystem::exists(base + suffix)) << suffix;
    EXPECT_FALSE(std::filesystem::exists(base + "0003.hmf"));
    ToolRun info = Quillstream("info " + Quote(base + "0001.hmf"));
    EXPECT_NE(info.out.find("Ver: 5\n"), std::string::npos) << info.out;

    const std::string old = Scratch(L"v4.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(old) +
                          " --version 4 --frames 60 --fps 30 --per-sample-topology")
                  .code,
              0);
    // Although 60 frames were asked for at version 4 with per-sample topology, info is expected to
    // report 3 frames at 30 fps.
    EXPECT_NE(Quillstream("info " + Quote(old)).out.find("Frames: 3 (30 fps)\n"),
              std::string::npos);
}

TEST(MakeCommand, MakeStatesTheSizeItWillWriteAndWarnsOnRefusedVersions) {
    const auto size = [](const std::string& path) {
        return std::filesystem::file_size(std::filesystem::u8path(path));
    };
    // Reads the byte count that make prints: it skips the 10 characters of " samples, " and parses
    // the digits that follow, so "14 samples, 2048 ..." gives 2048; output without the marker
    // gives 0.
    const auto statedBytes = [](const std::string& out) {
        const size_t samples = out.find(" samples, ");
        return samples == std::string::npos ? 0 : std::stoull(out.substr(samples + 10));
    };
    const std::string one = Scratch(L"wave.hmf");
    ToolRun single = Quillstream("make " + Quote(one) + " --grid 5 --frames 7 --steps 2");
    ASSERT_EQ(single.code, 0) << single.err;
    EXPECT_EQ(single.err, "");  // no progress bar when stderr is not a terminal
    // 7 frames × 2 steps = 14 samples; rfind at position 0 only matches a prefix.
    EXPECT_EQ(single.out.rfind("Writing " + one + ": 14 samples, ", 0), 0u) << single.out;
    EXPECT_EQ(statedBytes(single.out), size(one));

    const std::string base = Scratch(L"set");
    ToolRun set = Quillstream("make " + Quote(base + ".hmf") + " --multi-file --frames 3 --grid 4");
    ASSERT_EQ(set.code, 0) << set.err;
    // For a set, the stated size is the total of all three frame files.
    EXPECT_EQ(statedBytes(set.out),
              size(base + "0000.hmf") + size(base + "0001.hmf") + size(base + "0002.hmf"))
        << set.out;

    struct Case {
        const char* args;
        bool warned;
    };
    // Each case writes over the same file; a refused version still exits 0 and only adds a single
    // warning line.
    const Case cases[] = {{"--version 3", true},
                          {"--reader-version 7", true},
                          {"--version 7 --reader-version 6", false},
                          {"--version 4", false}};
    for (const Case& c : cases) {
        ToolRun r = Quillstream("make " + Quote(one) + " --frames 2 " + c.args);
        EXPECT_EQ(r.code, 0) << c.args;
        if (c.warned) {
            EXPECT_TRUE(OneErrorLine(r, "quillstream make: warning: readers refuse")) << c.args;
        } else {
            EXPECT_EQ(r.err, "") << c.args;
        }
    }
}
