// The converter: a shot from an OBJ and a point cache, or from an OBJ sequence, read back
// through the library's own reader; the layout taken from the inputs or the settings; and
// every input that does not fit refused before or while writing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cachefile/CacheHolder.h"
#include "cachefile/FileSummary.h"
#include "host/BinaryFile.h"
#include "host/TextConvert.h"
#include "interchange/ShotConverter.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/ShotFixtures.h"
#include "tests/support/TestHost.h"

namespace {

using interchange::ConvertSettings;
using interchange::ReadStatus;
using interchange::ShotConverter;
using qs_test::WriteScratchFile;

// Holds one converter reused by every Convert call in a test, the warnings it reports, and the
// path of the last file written.
class ShotConverterTest : public qs_test::HostTest {
protected:
    // Converts and writes to out.hmf in the scratch folder; the warnings land in `warnings`.
    ReadStatus Convert(const std::vector<std::string>& inputs,
                       const ConvertSettings& settings = {}) {
        // The callback is set again on each call, so warnings gather across conversions until a
        // test clears them.
        converter.onWarning = [this](const std::string& w) { warnings.push_back(w); };
        // One input is taken as a sequence pattern, two as an OBJ followed by a point cache.
        const ReadStatus opened = inputs.size() == 1
                                      ? converter.OpenSequence(inputs[0], settings)
                                      : converter.OpenPointCache(inputs[0], inputs[1], settings);
        // An open failure returns before out is set or anything is written.
        if (!opened)
            return opened;
        out = qs_test::ScratchPath(L"out.hmf");
        return converter.Write(BinaryOutFile::Create(out), "out.hmf");
    }

    // Reads the written file's summary again on each call, so it reflects the latest Convert.
    hmf::HeadBody Head() const { return ReadFileSummary(out).head; }

    ShotConverter converter;
    std::vector<std::string> warnings;
    std::wstring out;
};

// The entry must exist and be valid before its vertex count and positions are compared.
void ExpectPositions(CacheHolder& cache, int index, const std::vector<Point3>& want) {
    CacheEntry* e = cache.GetEntry(index);
    ASSERT_TRUE(e && e->valid) << "sample " << index;
    ASSERT_EQ(e->numVerts, want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(e->Verts()[i].x, want[i].x) << "sample " << index;
        EXPECT_EQ(e->Verts()[i].y, want[i].y) << "sample " << index;
        EXPECT_EQ(e->Verts()[i].z, want[i].z) << "sample " << index;
    }
}

TEST_F(ShotConverterTest, ObjWithPc2PlaysThePointCacheOverTheObjTopologyStoredOnce) {
    // Five points to match the OBJ's five vertices, over six samples.
    const auto samples = qs_test::MovingPoints(5, 6);
    const std::string obj = WriteScratchFile("shot.obj", qs_test::QuadAndTriangleObj());
    // Start frame 11 and 0.5 frames per sample give two samples per frame, so six samples cover
    // frames 11, 12 and 13.
    const std::string pc2 = WriteScratchFile("shot.pc2", qs_test::Pc2Bytes(samples, 11, 0.5f));
    ConvertSettings settings;
    settings.info.artist = "Ada";
    // The streamed message is evaluated only when the assertion fails, converting a second time
    // just to show why.
    ASSERT_TRUE(Convert({obj, pc2}, settings)) << Convert({obj, pc2}, settings).message;
    // Start and samples per frame from the header; the rate from the default.
    EXPECT_EQ(Head().startFrame, 11);
    EXPECT_EQ(Head().endFrame, 13);
    EXPECT_EQ(Head().steps, 2);
    EXPECT_EQ(Head().fps, interchange::kDefaultFps);
    ASSERT_EQ(warnings.size(), 1u);  // the quad, as a fan
    EXPECT_EQ(warnings[0].rfind(obj + ":15: 1 polygon", 0), 0u) << warnings[0];

    CacheHolder cache;
    ASSERT_NE(qs_test::LoadPath(cache, out), 0);
    // The artist comes back from the file as wide text and is compared after conversion to UTF-8.
    EXPECT_EQ(WideToUtf8(ReadFileSummary(out).artist), "Ada");
    ASSERT_EQ(cache.EntryCount(), 6);
    for (int i = 0; i < 6; ++i)
        ExpectPositions(cache, i, samples[static_cast<size_t>(i)]);
    // The last entry refers to entry 0 for faces and texture vertices instead of repeating them,
    // yet still reports their counts: 3 faces and 5 texture vertices.
    CacheEntry* last = cache.GetEntry(5);
    EXPECT_EQ(last->faceIndex, 0);
    EXPECT_EQ(last->tvertIndex, 0);
    EXPECT_EQ(last->numFaces, 3u);
    EXPECT_EQ(last->numTVerts, 5u);
    CacheEntry* first = cache.GetEntry(0);
    // Face 1 is the quad's second fan triangle (0 2 3), and texture face 2 is the triangle (1 4
    // 2), as the OBJ reader builds them.
    EXPECT_EQ(first->Faces()[1].v[2], 3u);
    EXPECT_EQ(first->TVFaces()[2].t[1], 4u);

    // Five samples at two a frame: the third frame's second step holds its first.
    const std::string five = WriteScratchFile(
        "five.pc2", qs_test::Pc2Bytes(std::vector(samples.begin(), samples.begin() + 5), 11, 0.5f));
    ASSERT_TRUE(Convert({obj, five}));
    CacheHolder held;
    ASSERT_NE(qs_test::LoadPath(held, out), 0);
    ASSERT_EQ(held.EntryCount(), 6);
    // Frames 11 to 13 still need six steps. Entry 5 has no sample of its own and refers to entry
    // 4's positions.
    EXPECT_EQ(held.GetEntry(5)->vertIndex, 4);
    ExpectPositions(held, 4, samples[4]);
}

TEST_F(ShotConverterTest, LayoutComesFromTheMddTimesOrTheSettings) {
    const auto samples = qs_test::MovingPoints(5, 4);
    const std::string obj = WriteScratchFile("shot.obj", qs_test::QuadAndTriangleObj());
    // Frames 1/25 s apart from 2 s: 25 fps from frame 50.
    std::vector<float> times = qs_test::FrameTimes(4, 25);
    // Four times 1/25 s apart, shifted by 2 s, put the first sample at 2 × 25 = frame 50, so the
    // last lands on frame 53.
    for (float& t : times)
        t += 2.0f;
    const std::string mdd = WriteScratchFile("shot.mdd", qs_test::MddBytes(samples, times));
    ASSERT_TRUE(Convert({obj, mdd}));
    EXPECT_EQ(Head().fps, 25);
    EXPECT_EQ(Head().startFrame, 50);
    EXPECT_EQ(Head().endFrame, 53);

    // Two samples a frame: the same times give 12.5 fps, written as 13 with a warning.
    ConvertSettings settings;
    // At two steps per frame, samples 1/25 s apart make each frame 2/25 s long: 12.5 fps, rounded
    // to 13. This converter is opened without writing, so its warning callback is set by hand and
    // only Timing() is read.
    settings.steps = 2;
    ShotConverter again;
    warnings.clear();
    again.onWarning = [this](const std::string& w) { warnings.push_back(w); };
    ASSERT_TRUE(again.OpenPointCache(obj, mdd, settings));
    EXPECT_EQ(again.Timing().fps, 13);
    EXPECT_EQ(warnings.back(), mdd + ": its frames are 1/12.500 s apart; written as 13 fps");

    // The settings win over what the file states.
    settings = {};
    settings.fps = 48;
    settings.start = -3;
    ASSERT_TRUE(Convert({obj, mdd}, settings));
    EXPECT_EQ(Head().fps, 48);
    EXPECT_EQ(Head().startFrame, -3);
    EXPECT_EQ(Head().endFrame, 0);
}

TEST_F(ShotConverterTest, ASequenceStoresTopologyAndPositionsOnlyWhereTheyChange) {
    const std::string quad = qs_test::QuadAndTriangleObj();
    std::string moved = quad;
    // Moves the fifth vertex from x = 2 to x = 3 (checked in entry 1 below), changing positions
    // but not faces.
    moved.replace(moved.find("v 2 0 0"), 7, "v 3 0 0");
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    WriteScratchFile("seq_0007.obj", quad);
    WriteScratchFile("seq_0008.obj", moved);     // new positions, same topology
    WriteScratchFile("seq_0009.obj", moved);     // nothing new
    WriteScratchFile("seq_0010.obj", triangle);  // new topology, no texture coordinates
    WriteScratchFile("seq_0010.mtl", "");        // not a frame
    // The #### part takes the frame number. The .mtl file shares frame 10 but not the .obj ending,
    // so it is left out.
    const std::string pattern = WideToUtf8(qs_test::ScratchDir()) + "seq_####.obj";
    ASSERT_TRUE(Convert({pattern})) << Convert({pattern}).message;
    EXPECT_EQ(Head().startFrame, 7);
    EXPECT_EQ(Head().endFrame, 10);

    CacheHolder cache;
    ASSERT_NE(qs_test::LoadPath(cache, out), 0);
    ASSERT_EQ(cache.EntryCount(), 4);
    // -1 marks data stored in that entry; any other value is the entry whose data is reused. Entry
    // 1 reuses entry 0's faces and texture vertices but stores the moved positions. Entry 2 reuses
    // entry 1's positions. Entry 3 stores a new topology with no texture vertices.
    const struct {
        std::int32_t faceIndex, vertIndex, tvertIndex;
        std::uint32_t numVerts, numFaces, numTVerts;
    } want[] = {
        {-1, -1, -1, 5, 3, 5}, {0, -1, 0, 5, 3, 5}, {0, 1, 0, 5, 3, 5}, {-1, -1, -1, 3, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        CacheEntry* e = cache.GetEntry(i);
        ASSERT_TRUE(e && e->valid) << i;
        EXPECT_EQ(e->faceIndex, want[i].faceIndex) << i;
        EXPECT_EQ(e->vertIndex, want[i].vertIndex) << i;
        EXPECT_EQ(e->tvertIndex, want[i].tvertIndex) << i;
        EXPECT_EQ(e->numVerts, want[i].numVerts) << i;
        EXPECT_EQ(e->numFaces, want[i].numFaces) << i;
        EXPECT_EQ(e->numTVerts, want[i].numTVerts) << i;
    }
    EXPECT_EQ(cache.GetEntry(1)->Verts()[4].x, 3.0f);
    // One warning for the sequence: the first file's, and how many more had one.
    ASSERT_EQ(warnings.size(), 1u);
    // Frames 7, 8 and 9 each fan the quad and warn, while the triangle does not. So one message
    // covers the first and counts two more.
    EXPECT_NE(warnings[0].find("(this line's first); 2 more files of the sequence warned too"),
              std::string::npos)
        << warnings[0];
}

// Each case opens a fresh converter, and cases that pass the open are also written, so a fault may
// surface at either stage. Both are judged by the exact message.
TEST_F(ShotConverterTest, RefusesInputsThatDoNotFitTogether) {
    const std::string obj = WriteScratchFile("shot.obj", qs_test::QuadAndTriangleObj());
    auto nan = qs_test::MovingPoints(5, 3);
    // Sample 1, point 4 gets a NaN z, which must be refused with both indices.
    nan[1][4].z = NAN;
    std::vector<unsigned char> truncated = qs_test::Pc2Bytes(qs_test::MovingPoints(5, 3));
    // Three samples of five points take 32 + 3 × 60 = 212 bytes. Dropping the last byte leaves
    // sample 2 with 59 of its 60 bytes.
    truncated.pop_back();
    WriteScratchFile("gap_0001.obj", qs_test::QuadAndTriangleObj());
    // Frames 1 and 3 without frame 2 leave a gap in the sequence.
    WriteScratchFile("gap_0003.obj", qs_test::QuadAndTriangleObj());
    WriteScratchFile("bad_0001.obj", qs_test::QuadAndTriangleObj());
    // The second frame's face names vertex 3 in a file of one vertex. The error names that file
    // and its line, not the pattern.
    WriteScratchFile("bad_0002.obj", "v 0 0 0\nf 1 2 3\n");
    // Messages name inputs by the scratch folder's UTF-8 path, so the expected texts are built
    // from it.
    const std::string dir = WideToUtf8(qs_test::ScratchDir());
    const struct {
        std::vector<std::string> inputs;
        std::string message;
    } cases[] = {
        {{obj, WriteScratchFile("six.pc2", qs_test::Pc2Bytes(qs_test::MovingPoints(6, 2)))},
         dir + "six.pc2: 6 points in each sample where " + obj + " has 5 vertices"},
        {{obj, WriteScratchFile("cut.pc2", truncated)},
         dir + "cut.pc2: truncated: the header states 3 samples of 5 points (60 bytes each); "
               "the file ends 59 bytes into sample 2"},
        {{obj, WriteScratchFile("nan.pc2", qs_test::Pc2Bytes(nan))},
         dir + "nan.pc2: sample 1, point 4: nan is not a finite number"},
        {{obj, WriteScratchFile("empty.pc2", qs_test::Pc2Bytes({}, 1, 1, 5))},
         dir + "empty.pc2: holds no samples"},
        {{obj, WriteScratchFile("third.pc2", qs_test::Pc2Bytes(qs_test::MovingPoints(5, 2), 1, 3))},
         dir + "third.pc2: a sample every 3 frames; a cache holds 1 to 120 samples in each "
               "frame (--steps sets them)"},
        {{obj, WriteScratchFile("half.pc2", qs_test::Pc2Bytes(qs_test::MovingPoints(5, 2), 1.5f))},
         dir + "half.pc2: it starts at frame 1.5; a cache starts at a whole frame (--start "
               "sets it)"},
        {{obj, dir + "missing.pc2"},
         dir + "missing.pc2 could not be opened for reading: No such file or directory"},
        {{dir + "gap_####.obj"},
         dir + "gap_####.obj: frame 2 is missing between " + dir + "gap_0001.obj and " + dir +
             "gap_0003.obj"},
        {{dir + "none_####.obj"}, dir + "none_####.obj: no file matches"},
        {{dir + "bad_####.obj"}, dir + "bad_0002.obj:2: vertex 3 does not exist (the file has 1)"},
    };
    for (const auto& c : cases) {
        ShotConverter converter;
        this->converter.onWarning = nullptr;
        const ConvertSettings none;
        ReadStatus s = c.inputs.size() == 1
                           ? converter.OpenSequence(c.inputs[0], none)
                           : converter.OpenPointCache(c.inputs[0], c.inputs[1], none);
        // Write runs only after a successful open, and its status replaces the open's.
        if (s)
            s = converter.Write(BinaryOutFile::Create(qs_test::ScratchPath(L"bad.hmf")), "bad.hmf");
        EXPECT_FALSE(s) << c.message;
        EXPECT_EQ(s.message, c.message);
    }
}

}  // namespace
