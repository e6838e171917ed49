// `quillstream export`: OBJ and PC2 files of the evaluated positions of every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cachefile/Format.h"
#include "cachewriter/CacheWriter.h"
#include "tests/support/TestHost.h"
#include "tests/support/ToolProcess.h"

using namespace qs_test;

namespace {

// The vertex lines `eval --dump-verts` prints after its report, as text.
std::vector<std::string> DumpedVerts(const std::string& file, std::int64_t frame) {
    // Runs eval in text mode. The vertex lines are everything after the line containing "Hashes:",
    // one point per line.
    ToolRun r = Quillstream("eval " + file + " --frame " + std::to_string(frame) + " --dump-verts");
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines;
    // Skips to the newline that ends the "Hashes:" line and keeps the rest of the output.
    std::istringstream in(r.out.substr(r.out.find('\n', r.out.find("Hashes:")) + 1));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Vertex lines are kept as text so they can be compared string for string with eval's dump. That
// requires OBJ export and eval to format numbers the same way.
struct ObjFile {
    std::vector<std::string> verts;  // "x y z" as written
    int tverts = 0;
    std::vector<std::string> faces;
};

ObjFile ReadObj(const std::string& path) {
    ObjFile obj;
    std::istringstream in(Slurp(path));
    for (std::string line; std::getline(in, line);) {
        // rfind(prefix, 0) == 0 is a prefix test. "v " cannot match a "vt " line, because that
        // line's second character is 't'. Lines of any other kind are ignored.
        if (line.rfind("v ", 0) == 0)
            obj.verts.push_back(line.substr(2));
        else if (line.rfind("vt ", 0) == 0)
            ++obj.tverts;
        else if (line.rfind("f ", 0) == 0)
            obj.faces.push_back(line.substr(2));
    }
    return obj;
}

// Reads four bytes as a little-endian word: the byte at at+3 is shifted in first and ends up most
// significant. Bytes 01 00 00 00 give 1.
std::uint32_t U32At(const std::string& b, size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

// Reinterprets the word's bits as a float, so header fields and positions compare bit-for-bit.
float F32At(const std::string& b, size_t at) {
    const std::uint32_t bits = U32At(b, at);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::string BinarySlurp(const std::wstring& name) {
    // Opened in binary mode so no byte of the PC2 data is translated on read.
    std::ifstream in(qs_test::FsPath(qs_test::ScratchPath(name)), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(ExportCommand, ObjAndPc2ExportsGiveTheEvaluatedPositionsOfEveryFrame) {
    const std::string example = Quote(QS_EXAMPLES_DIR "/wave.hmf");
    // #### becomes the frame number in four digits, so frame 2 is written as shot.0002.obj.
    const std::string objs = Scratch(L"shot.####.obj");
    ToolRun obj =
        Quillstream("export " + example + " --format obj --from 2 --to 6 -o " + Quote(objs));
    ASSERT_EQ(obj.code, 0) << obj.err;
    ToolRun pc2 = Quillstream("export " + example + " --format pc2 --from 2 --to 6 --output " +
                              Quote(Scratch(L"shot.pc2")));
    ASSERT_EQ(pc2.code, 0) << pc2.err;

    // Checks the 32-byte PC2 header field by field. The 12-byte signature ends in a NUL, the
    // version 1 is at 12, the point count at 16, the start frame 2.0 at 20, a rate of 1.0 at 24,
    // and 5 samples at 28.
    const std::string cache = BinarySlurp(L"shot.pc2");
    ASSERT_GE(cache.size(), 32u);
    EXPECT_EQ(cache.substr(0, 12), std::string("POINTCACHE2\0", 12));
    EXPECT_EQ(U32At(cache, 12), 1u);
    const std::uint32_t points = U32At(cache, 16);
    EXPECT_EQ(F32At(cache, 20), 2.0f);
    EXPECT_EQ(F32At(cache, 24), 1.0f);
    EXPECT_EQ(U32At(cache, 28), 5u);
    // After the header, each of the five frames holds points × 3 floats of 4 bytes.
    ASSERT_EQ(cache.size(), 32u + 5u * points * 12u);

    for (std::int64_t frame = 2; frame <= 6; ++frame) {
        // Eval's text dump is the reference for both the OBJ files and the PC2 data.
        const std::vector<std::string> expected = DumpedVerts(example, frame);
        ASSERT_EQ(expected.size(), points) << frame;
        // The name is built as "shot.000" plus the frame, which fits only single-digit frames such
        // as the 2 to 6 here.
        const ObjFile read = ReadObj(Scratch(L"shot.000" + std::to_wstring(frame) + L".obj"));
        EXPECT_EQ(read.verts, expected) << frame;
        // The example is mapped: every face has its texture face, 1-based.
        EXPECT_GT(read.tverts, 0);
        ASSERT_FALSE(read.faces.empty());
        // Three slashes mean three vertex/texture-vertex corners. The absence of " 0/" means no
        // corner after the first uses index 0, as 1-based indices require.
        EXPECT_EQ(std::count(read.faces[0].begin(), read.faces[0].end(), '/'), 3);
        EXPECT_EQ(read.faces[0].find(" 0/"), std::string::npos);
        for (std::uint32_t i = 0; i < points; ++i) {
            std::istringstream line(expected[i]);
            float x = 0, y = 0, z = 0;
            line >> x >> y >> z;
            // Points are stored frame after frame from the start frame 2. With 9 points, frame 3's
            // point 1 is at 32 + (9 + 1) × 12 = 152.
            const size_t at = 32 + ((static_cast<size_t>(frame) - 2) * points + i) * 12;
            ASSERT_EQ(F32At(cache, at), x) << frame << " " << i;
            ASSERT_EQ(F32At(cache, at + 4), y) << frame << " " << i;
            ASSERT_EQ(F32At(cache, at + 8), z) << frame << " " << i;
        }
    }
    // --to is inclusive, and nothing is written past frame 6.
    EXPECT_FALSE(std::filesystem::exists(qs_test::FsPath(qs_test::ScratchPath(L"shot.0007.obj"))));
}

TEST(ExportCommand, Pc2RefusesAChangingVertexCountAndLeavesNoFile) {
    // Frame 4 of this cache has one more vertex than the others.
    cachewriter::CacheDesc desc = SmallWave();
    // Gives sample 4 its own vertex array: sample 0's nine points plus one more, so that frame
    // alone has 10.
    desc.samples[4].vertIndex = hmf::kOwnArray;
    desc.samples[4].verts = desc.samples[0].verts;
    desc.samples[4].verts.push_back({9, 9, 9});
    const std::string file = WriteCache(desc, L"growing.hmf");
    const std::string out = Scratch(L"growing.pc2");
    // With no range the whole cache is exported. PC2 needs one point count for all frames, so it
    // stops at frame 4 with exit 1.
    ToolRun r = Quillstream("export " + file + " --format pc2 --output " + Quote(out));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("quillstream export: frame 4 has 10 vertices where frame 0 has 9"),
              std::string::npos)
        << r.err;
    // A failed PC2 export leaves neither its output nor a .partial file in the scratch directory.
    for (const auto& entry :
         std::filesystem::directory_iterator(qs_test::FsPath(qs_test::ScratchDir())))
        EXPECT_TRUE(entry.path().extension() != ".pc2" && entry.path().extension() != ".partial")
            << entry.path();
    // Up to the frame before it, and as OBJ files, the range exports.
    EXPECT_EQ(Quillstream("export " + file + " --format pc2 --to 3 --output " + Quote(out)).code,
              0);
    // OBJ files are written one per frame, so the changing count is accepted, and frame 4's file
    // has 10 vertices.
    EXPECT_EQ(
        Quillstream("export " + file + " --format obj --output " + Quote(Scratch(L"g####.obj")))
            .code,
        0);
    EXPECT_EQ(ReadObj(Scratch(L"g0004.obj")).verts.size(), 10u);

    // An OBJ output without ####, an unknown format, a missing output and a reversed range each
    // exit 2 with a message.
    for (const std::string& usage :
         {"export " + file + " --format obj --output " + Quote(Scratch(L"one.obj")),
          "export " + file + " --format fbx --output x", "export " + file + " --format obj",
          "export " + file + " --format pc2 --output x --from 5 --to 1"}) {
        ToolRun u = Quillstream(usage);
        EXPECT_EQ(u.code, 2) << usage;
        EXPECT_NE(u.err, "") << usage;
    }
}

// Frames that show no sample (Hide before and after the cache) are left out of an OBJ export,
// and said; a PC2 file, which needs a sample for every frame, is refused.
TEST(ExportCommand, ExportLeavesOutFramesThatShowNothingAndSaysSo) {
    const std::string file = WriteCache(SmallWave(), L"wave.hmf");
    const std::string objs = Quote(Scratch(L"w####.obj"));
    // The cache covers frames 0 to 11. Of the 16 frames asked for, -2, -1, 12 and 13 show nothing
    // under Hide, leaving 12 to write.
    ToolRun obj = Quillstream("export " + file + " --format obj --from -2 --to 13 -o " + objs);
    EXPECT_EQ(obj.code, 0) << obj.err;
    EXPECT_NE(obj.out.find("Exported 12 frames (-2 to 13) to "), std::string::npos) << obj.out;
    EXPECT_NE(obj.out.find("Not exported: -2 to -1, 12 to 13 show no sample of the cache"),
              std::string::npos)
        << obj.out;
    EXPECT_EQ(WrittenNames().size(), 12u);
    EXPECT_FALSE(std::filesystem::exists(qs_test::FsPath(qs_test::ScratchPath(L"w0012.obj"))));

    struct Case {
        std::string args;
        int code;
        std::string error;
    };
    // PC2 refuses the whole range at its first empty frame, 12. OBJ fails only when no frame in
    // the range has a sample. Two #### in one name is a usage error.
    const Case cases[] = {
        {"--format pc2 --from 10 --to 12 -o " + Quote(Scratch(L"w.pc2")), 1,
         "quillstream export: frame 12 shows no sample of the cache"},
        {"--format obj --from 20 --to 22 -o " + objs, 1,
         "quillstream export: no frame from 20 to 22 shows a sample of the cache; nothing was "
         "written"},
        {"--format obj -o " + Quote(Scratch(L"w####-####.obj")), 2,
         "quillstream export: --output holds #### more than once"},
    };
    for (const Case& c : cases) {
        ToolRun r = Quillstream("export " + file + " " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_TRUE(OneErrorLine(r, c.error)) << c.args;
    }
    // The count is still 12, so none of the failing runs above wrote a file.
    EXPECT_EQ(WrittenNames().size(), 12u);
}
