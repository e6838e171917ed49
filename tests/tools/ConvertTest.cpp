// `quillstream convert`: shots from other tools into caches that eval and play play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/TextConvert.h"
#include "tests/support/ShotFixtures.h"
#include "tests/support/TestHost.h"
#include "tests/support/ToolProcess.h"

using namespace qs_test;

// convert: a shot from other tools into a cache that eval plays, and every input that does not
// fit refused with one line, exit code 1 and no file left under the output's name.
TEST(ConvertCommand, ConvertWritesACacheEvalPlaysAndRefusesBadShotsLeavingNoFile) {
    const auto samples = qs_test::MovingPoints(5, 3);
    const std::string obj = qs_test::WriteScratchFile("shot.obj", qs_test::QuadAndTriangleObj());
    const std::string pc2 = qs_test::WriteScratchFile("shot.pc2", qs_test::Pc2Bytes(samples, 4));
    const std::string out = Scratch(L"shot.hmf");
    ToolRun r = Quillstream("convert " + Quote(obj) + " " + Quote(pc2) + " -o " + Quote(out) +
                            " --fps 24 --artist Ada");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("3 samples, frames 4 to 6 (start: the PC2 header), 24 fps (--fps)"),
              std::string::npos)
        << r.out;
    // The quad is a fan: one warning line, naming the file and line.
    EXPECT_EQ(r.err, "quillstream convert: warning: " + obj +
                         ":15: 1 polygon of more than three vertices triangulated as fans "
                         "(this line's first)\n");
    const nlohmann::json info =
        nlohmann::json::parse(Quillstream("info " + Quote(out) + " --json").out);
    EXPECT_EQ(info["startFrame"], 4);
    EXPECT_EQ(info["fps"], 24);
    const ToolRun eval =
        Quillstream("eval " + Quote(out) + " --frame 2 --scene-fps 24 --dump-verts");
    EXPECT_NE(eval.out.find("\n4 1 1.5\n"), std::string::npos) << eval.out;  // sample 2, point 4

    auto nan = samples;
    nan[2][0].x = NAN;
    std::vector<unsigned char> cut = qs_test::Pc2Bytes(samples);
    cut.resize(cut.size() - 7);
    const struct {
        std::string args;
        std::string error;
    } failures[] = {
        {Quote(obj) + " " + Quote(qs_test::WriteScratchFile("nan.pc2", qs_test::Pc2Bytes(nan))),
         "nan.pc2: sample 2, point 0: nan is not a finite number"},
        {Quote(obj) + " " + Quote(qs_test::WriteScratchFile("cut.pc2", cut)),
         "cut.pc2: truncated: the header states 3 samples"},
        {Quote(qs_test::WriteScratchFile("bad.obj", "v 0 0 0\nf 1 2 3\n")) + " " + Quote(pc2),
         "bad.obj:2: vertex 3 does not exist (the file has 1)"},
    };
    // An earlier cache under the name stays as it was.
    for (const auto& f : failures) {
        std::filesystem::remove(qs_test::FsPath(qs_test::ScratchPath(L"out.hmf")));
        const std::string target = Scratch(L"out.hmf");
        ToolRun bad = Quillstream("convert " + f.args + " -o " + Quote(target));
        EXPECT_EQ(bad.code, 1) << f.args;
        // The error is the last line, after the OBJ's warning where it has one.
        const size_t last = bad.err.rfind('\n', bad.err.size() - 2) + 1;
        EXPECT_EQ(bad.err.substr(last, 21), "quillstream convert: ") << bad.err;
        EXPECT_NE(bad.err.find(f.error, last), std::string::npos) << bad.err;
        EXPECT_EQ(bad.err.back(), '\n');
        for (const auto& entry :
             std::filesystem::directory_iterator(qs_test::FsPath(qs_test::ScratchDir())))
            EXPECT_TRUE(entry.path().filename() != "out.hmf" &&
                        entry.path().extension() != ".partial")
                << entry.path();
    }
    const std::string before = Slurp(out);
    EXPECT_EQ(Quillstream("convert " + Quote(obj) + " " + Quote(Scratch(L"nan.pc2")) + " -o " +
                          Quote(out))
                  .code,
              1);
    EXPECT_EQ(Slurp(out), before);

    for (const std::string& usage :
         {"convert " + Quote(obj) + " -o x.hmf", "convert " + Quote(obj) + " " + Quote(pc2),
          "convert " + Quote(obj) + " " + Quote(pc2) + " -o x.hmf --fps 0",
          "convert " + Quote(obj) + " " + Quote(pc2) + " -o x.hmf --steps 121",
          "convert " + Quote(obj) + " " + Quote(pc2) + " -o x.hmf --artist " +
              std::string(32, 'a')}) {
        ToolRun u = Quillstream(usage);
        EXPECT_EQ(u.code, 2) << usage;
        EXPECT_EQ(std::count(u.err.begin(), u.err.end(), '\n'), 1) << u.err;
    }
}

// Converted sequences play each frame's own mesh. Before: a frame with the positions of the one
// before and other faces showed the earlier faces as built, and a frame without faces after one
// with texture coordinates "could not be built" (exit 1).
TEST(ConvertCommand, ConvertedSequencesPlayEachFramesOwnMesh) {
    const std::string quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    const std::string textured =
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
        "f 1/1 2/2 3/3\n";
    qs_test::WriteScratchFile("s_0001.obj", quad + "f 1 2 3\n");
    qs_test::WriteScratchFile("s_0002.obj", quad + "f 1 2 3 4\n");
    qs_test::WriteScratchFile("e_0001.obj", textured);
    qs_test::WriteScratchFile("e_0002.obj", "");
    qs_test::WriteScratchFile("p_0001.obj", textured);
    qs_test::WriteScratchFile("p_0002.obj", "v 0 0 0\nv 1 0 0\n");
    const struct {
        const char* sequence;
        int verts[2];
        int faces[2];
    } cases[] = {{"s", {4, 4}, {1, 2}}, {"e", {3, 0}, {1, 0}}, {"p", {3, 2}, {1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        const std::string out = Scratch(L"seq.hmf");
        ToolRun convert = Quillstream(
            "convert " + Quote(WideToUtf8(qs_test::ScratchDir()) + c.sequence + "_####.obj") +
            " -o " + Quote(out));
        ASSERT_EQ(convert.code, 0) << convert.err;
        ToolRun play = Quillstream("play " + Quote(out) + " --from 0 --to 1 --json-lines");
        EXPECT_EQ(play.code, 0) << play.err;
        std::istringstream lines(play.out);
        for (int frame = 0; frame < 2; ++frame) {
            std::string line;
            ASSERT_TRUE(std::getline(lines, line));
            const nlohmann::json j = nlohmann::json::parse(line);
            EXPECT_EQ(j["built"], true) << frame;
            EXPECT_EQ(j["numVerts"], c.verts[frame]) << frame;
            EXPECT_EQ(j["numFaces"], c.faces[frame]) << frame;
        }
    }
}
