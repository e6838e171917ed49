// The full check behind `quillstream check`: silent on every file the writer makes, one clear
// problem for each kind of damage.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "cachefile/CacheCheck.h"
#include "cachewriter/ByteBuilder.h"
#include "cachewriter/CacheWriter.h"
#include "cachewriter/WaveGenerator.h"
#include "cachewriter/WideFile.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"

using namespace cachewriter;

namespace {

using CacheCheck = qs_test::HostTest;

std::string Problems(const CacheCheckReport& r) {
    std::string all;
    for (const CacheProblem& p : r.problems)
        all += std::to_string(p.sample) + ": " + p.what + "\n";
    return all;
}

CacheCheckReport CheckBytes(const std::vector<unsigned char>& bytes) {
    const std::wstring path = qs_test::ScratchPath(L"check.hmf");
    EXPECT_TRUE(WriteBytesToFile(path, bytes));
    return CheckCacheFile(path);
}

TEST_F(CacheCheck, EveryCacheTheWriterMakesIsClean) {
    struct Case {
        const char* name;
        WaveOptions options;
    };
    const Case cases[] = {
        {"version 6", {}},
        {"version 5",
         [] {
             WaveOptions o;
             o.version = 5;
             return o;
         }()},
        {"version 4",
         [] {
             WaveOptions o;
             o.version = 4;
             return o;
         }()},
        {"three steps",
         [] {
             WaveOptions o;
             o.steps = 3;
             return o;
         }()},
        {"no texture vertices",
         [] {
             WaveOptions o;
             o.textureVerts = false;
             return o;
         }()},
        {"topology per sample",
         [] {
             WaveOptions o;
             o.sharedTopology = false;
             return o;
         }()},
    };
    for (const Case& c : cases) {
        WaveOptions o = c.options;
        o.grid = 4;
        o.frames = 5;
        const std::wstring path = qs_test::ScratchPath(L"clean.hmf");
        ASSERT_TRUE(WriteCacheFile(MakeWaveCache(o), path));
        CacheCheckReport r = CheckCacheFile(path);
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(r.samplesChecked, o.frames * o.steps) << c.name;
        EXPECT_EQ(Problems(r), "") << c.name;
    }
}

TEST_F(CacheCheck, MultiFileSetIsCheckedFrameByFrame) {
    WaveOptions o;
    o.grid = 3;
    o.frames = 4;
    o.steps = 2;
    CacheDesc d = MakeWaveCache(o);
    d.multiFile = true;
    const std::wstring base = qs_test::ScratchPath(L"set");
    std::vector<std::wstring> files = WriteFrameFiles(d, base);
    ASSERT_EQ(files.size(), 4u);
    CacheCheckReport r = CheckCacheFile(files[1]);
    EXPECT_EQ(r.samplesChecked, 8);
    EXPECT_EQ(Problems(r), "");

    std::filesystem::remove(qs_test::FsPath(files[2]));
    r = CheckCacheFile(files[0]);
    EXPECT_EQ(r.samplesChecked, 6);
    ASSERT_EQ(r.problems.size(), 1u) << Problems(r);
    EXPECT_EQ(r.problems[0].file, files[2]);
    EXPECT_EQ(r.problems[0].what, "frame file of frame 2 is missing");

    // A run of missing files is one problem.
    std::filesystem::remove(qs_test::FsPath(files[3]));
    std::filesystem::remove(qs_test::FsPath(files[1]));
    r = CheckCacheFile(files[0]);
    EXPECT_EQ(r.samplesChecked, 2);
    ASSERT_EQ(r.problems.size(), 1u) << Problems(r);
    EXPECT_EQ(r.problems[0].file, files[1]);
    EXPECT_EQ(r.problems[0].what, "frame files of frames 1 to 3 are missing");
}

TEST_F(CacheCheck, EachKindOfDamageIsNamed) {
    struct Case {
        const char* name;
        std::function<void(CacheDesc&)> damage;
        std::int32_t sample;
        std::string what;
    };
    const Case cases[] = {
        {"layout", [](CacheDesc& d) { d.samples[0].overrides.tvFaceIndex = 2; }, 0,
         "block length 92 does not match the 104 bytes its arrays take"},
        {"huge block", [](CacheDesc& d) { d.samples[1].overrides.numVerts = 0x10000000; }, 1,
         "block length 3221225472 is 2^31 bytes or more"},
        {"negative index", [](CacheDesc& d) { d.samples[2].index = -4; }, -4,
         "negative sample index -4"},
        {"index below -1",
         [](CacheDesc& d) {
             d.samples[2].vertIndex = -3;
             d.samples[2].verts.clear();
         },
         2, "vertex sharing index -3 below -1"},
        {"no such sample", [](CacheDesc& d) { d.samples[2].overrides.faceIndex = 9; }, 2,
         "faces shared from sample 9, which has no record"},
        {"chain", [](CacheDesc& d) { d.samples[2].faceIndex = 1; }, 2,
         "faces shared from sample 1, which does not hold its own faces"},
        {"counts differ",
         [](CacheDesc& d) {
             d.samples[1].verts.clear();
             d.samples[1].vertIndex = 0;
             d.samples[1].overrides.numVerts = 2;
         },
         1, "2 vertices, but sample 0 it shares them from has 3"},
        {"face past the vertices", [](CacheDesc& d) { d.samples[0].faces[0].v[2] = 5; }, 0,
         "face indices reach vertex 5 of 3 vertices"},
        {"texture face past the texture vertices",
         [](CacheDesc& d) { d.samples[0].tvFaces[0].t[0] = 3; }, 0,
         "texture face indices reach texture vertex 3 of 3"},
        {"empty bounds",
         [](CacheDesc& d) { d.samples[1].bounds = Box3(Point3(1, 0, 0), Point3(0, 1, 1)); }, 1,
         "empty bounds (a minimum above its maximum)"},
        {"duplicate", [](CacheDesc& d) { d.samples[2].index = 1; }, 1,
         "a second record for sample 1"},
        {"missing record", [](CacheDesc& d) { d.samples.erase(d.samples.begin() + 1); }, -1,
         "no record for sample 1"},
        {"no END_", [](CacheDesc& d) { d.writeEnd = false; }, -1,
         "the file ends without an END_ chunk"},
        {"end never written", [](CacheDesc& d) { d.endFrame = 2147483647; }, -1,
         "the HEAD's end frame was never written (the save did not finish)"},
    };
    for (const Case& c : cases) {
        CacheDesc d = qs_test::TriangleCache(3);
        c.damage(d);
        CacheCheckReport r = CheckBytes(BuildCacheBytes(d));
        ASSERT_FALSE(r.problems.empty()) << c.name;
        EXPECT_EQ(r.problems[0].sample, c.sample) << c.name << "\n" << Problems(r);
        EXPECT_EQ(r.problems[0].what, c.what) << c.name << "\n" << Problems(r);
    }
}

TEST_F(CacheCheck, BrokenChunkChainsStopTheCheckWhereTheyBreak) {
    CacheDesc d = qs_test::TriangleCache(2);
    const hmf::SampleRecord first = MakeRecord(d, d.samples[0]);
    const std::vector<unsigned char> block = MakeBlock(d, d.samples[0]);
    const hmf::HeadBody head{0, 1, 30, 1, 0, 0};
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        std::string what;
    };
    const Case cases[] = {
        {"FRAM first",
         ByteBuilder()
             .Header(MakeFileHeader(6, 6))
             .FramChunk(first, block)
             .HeadChunk(head)
             .EndChunk()
             .Take(),
         "a FRAM chunk before the HEAD chunk"},
        {"unknown tag",
         ByteBuilder()
             .Header(MakeFileHeader(6, 6))
             .HeadChunk(head)
             .ChunkHeader(hmf::MakeTag("INFO"))
             .Take(),
         "unknown chunk tag 'INFO'"},
        {"bad marker",
         ByteBuilder()
             .Header(MakeFileHeader(6, 6))
             .HeadChunk(head)
             .ChunkHeader(hmf::kTagEnd, 7)
             .Take(),
         "chunk marker 7 where 65535 belongs"},
        {"block cut off",
         ByteBuilder()
             .Header(MakeFileHeader(6, 6))
             .HeadChunk(head)
             .FramChunk(first, block)
             .Truncate(hmf::kHeaderSize + 12 + 16 + 12 + 64 + 10)
             .Take(),
         "the 104-byte block runs past the end of the file (10 bytes left)"},
        {"incompatible", ByteBuilder().Header(MakeFileHeader(6, 7)).Take(),
         "incompatible version 6 (needs reader version 7; this reader reads versions 4 and up that "
         "need reader "
         "version 6 or less)"},
        {"not a cache", std::vector<unsigned char>(600, 'x'),
         "not a cache file: the first 16 bytes are not the cache file's mark"},
    };
    for (const Case& c : cases) {
        CacheCheckReport r = CheckBytes(c.bytes);
        ASSERT_EQ(r.problems.size(), 1u) << c.name << "\n" << Problems(r);
        EXPECT_EQ(r.problems[0].what, c.what) << c.name;
    }
}

TEST_F(CacheCheck, MissingFileIsNotOpened) {
    EXPECT_FALSE(CheckCacheFile(qs_test::ScratchPath(L"absent.hmf")).opened);
}

}  // namespace
