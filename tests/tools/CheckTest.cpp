// `quillstream check`: what passes, each problem named, warnings and the JSON report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ToolProcess.h"

using namespace qs_test;

// With --multi-file each frame goes to its own file, numbered after the base name, and check is
// given the first of them.
TEST(CheckCommand, CheckPassesWhatMakeWritesAndNamesEachProblem) {
    const std::string base = Scratch(L"set");
    ASSERT_EQ(
        Quillstream("make " + Quote(base + ".hmf") + " --multi-file --frames 3 --steps 2 --grid 3")
            .code,
        0);
    // Given only the first file, check counts the samples of all three: three frames of two steps
    // each make 6.
    ToolRun clean = Quillstream("check " + Quote(base + "0000.hmf"));
    EXPECT_EQ(clean.code, 0) << clean.out;
    EXPECT_EQ(clean.out, "6 samples checked, 0 errors, 0 warnings\n");

    // Without frame 1's file, the error points at byte 0 of it, and the two remaining files' 4
    // samples are still checked.
    std::filesystem::remove(base + "0001.hmf");
    ToolRun missing = Quillstream("check " + Quote(base + "0000.hmf"));
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "error: " + base +
                               "0001.hmf: byte 0: frame file of frame 1 is missing "
                               "[missing-frame-file]\n"
                               "4 samples checked, 1 error, 0 warnings\n");

    // A file cut off inside the block of its second sample.
    const std::string single = Scratch(L"cut.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(single) + " --frames 2 --grid 3 --no-tverts").code, 0);
    // Cutting 40 bytes leaves the second sample's block short, and the count line reports one
    // sample checked.
    std::filesystem::resize_file(single, std::filesystem::file_size(single) - 40);
    ToolRun cut = Quillstream("check " + Quote(single));
    EXPECT_EQ(cut.code, 1);
    EXPECT_NE(cut.out.find("sample 1, byte "), std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("block runs past the end of the file"), std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("1 sample checked, 1 error, 0 warnings\n"), std::string::npos)
        << cut.out;

    // A file that cannot be read ends with 1, and a missing argument with 2.
    EXPECT_EQ(Quillstream("check " + Quote(Scratch(L"absent.hmf"))).code, 1);
    EXPECT_EQ(Quillstream("check").code, 2);
}

// Warnings pass a pipeline unless it asks for --strict; --json prints one object.
TEST(CheckCommand, CheckWarnsOfNonFiniteVerticesAndReportsAsJson) {
    const std::string file = Scratch(L"nan.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(file) + " --frames 2 --grid 3 --no-tverts").code, 0);
    {
        // The last vertices of the last sample, just before the END_ chunk, become NaN.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // These are the 24 bytes just before the file's last 12. Bytes that are all 0xff read as
        // NaN floats, which check warns of rather than rejects.
        f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(file)) - 12 - 24);
        const std::string ones(24, '\xff');
        f.write(ones.data(), static_cast<std::streamsize>(ones.size()));
    }
    ToolRun text = Quillstream("check " + Quote(file));
    // A warning alone keeps exit code 0; --strict below turns it into 1.
    EXPECT_EQ(text.code, 0) << text.out;
    EXPECT_EQ(text.out,
              "warning: sample 1, byte 842: vertex 7 has a coordinate that is not finite "
              "[non-finite-vertex]\n"
              "2 samples checked, 0 errors, 1 warning\n");
    EXPECT_EQ(Quillstream("check " + Quote(file) + " --strict").code, 1);

    ToolRun json = Quillstream("check " + Quote(file) + " --json");
    EXPECT_EQ(json.code, 0);
    // The JSON report holds the same finding as the text: sample 1, byte offset 842, its severity
    // and its code.
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["file"], file);
    EXPECT_EQ(j["samplesChecked"], 2);
    ASSERT_EQ(j["findings"].size(), 1u);
    const nlohmann::json& f = j["findings"][0];
    EXPECT_EQ(f["file"], file);
    EXPECT_EQ(f["sample"], 1);
    EXPECT_EQ(f["offset"], 842);
    EXPECT_EQ(f["severity"], "warning");
    EXPECT_EQ(f["code"], "non-finite-vertex");
}
