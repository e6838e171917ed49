// The full check behind `quillstream check`: silent on every file the writer makes, one clear
// problem for each kind of damage.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cachefile/CacheCheck.h"
#include "cachefile/CacheHolder.h"
#include "cachefile/ChunkWalker.h"
#include "cachewriter/ByteBuilder.h"
#include "cachewriter/CacheWriter.h"
#include "cachewriter/WaveGenerator.h"
#include "cachewriter/WideFile.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"

using namespace cachewriter;

namespace {

using CacheCheck = qs_test::HostTest;

// Builds one line per finding as "sample: severity code: message", so an empty string means the
// report holds no findings and a failed comparison prints them all.
std::string Findings(const CacheCheckReport& r) {
    std::string all;
    for (const CacheFinding& f : r.findings)
        all += std::to_string(f.sample) + ": " + SeverityName(f.severity) + " " + f.code + ": " +
               f.message + "\n";
    return all;
}

// Writes the bytes to the same scratch file on each call and checks that file, so the check reads
// exactly the bytes a load would. A failed write is reported, but the check still runs.
CacheCheckReport CheckBytes(const std::vector<unsigned char>& bytes) {
    const std::wstring path = qs_test::ScratchPath(L"check.hmf");
    EXPECT_TRUE(WriteBytesToFile(path, bytes));
    return CheckCacheFile(path);
}

// Each case varies one writer option from the defaults. All cases use a 4-grid wave of 5 frames,
// so a clean check must cover frames × steps samples and report nothing.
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
        // The grid and frame count are set after the option lambdas, so they apply to every case,
        // including the default one.
        o.grid = 4;
        o.frames = 5;
        const std::wstring path = qs_test::ScratchPath(L"clean.hmf");
        ASSERT_TRUE(WriteCacheFile(MakeWaveCache(o), path));
        CacheCheckReport r = CheckCacheFile(path);
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(r.samplesChecked, o.frames * o.steps) << c.name;
        EXPECT_EQ(Findings(r), "") << c.name;
    }
}

// A set of 4 frame files with 2 steps a frame. Opening the check on the second file still counts
// all 8 samples, so the check walks the whole set, not just the file it was given.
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
    EXPECT_EQ(Findings(r), "");

    // With frame 2's file gone, 3 frames of 2 samples are checked (6). The single finding is
    // attached to the missing file's path, not to the file the check was started from.
    std::filesystem::remove(qs_test::FsPath(files[2]));
    r = CheckCacheFile(files[0]);
    EXPECT_EQ(r.samplesChecked, 6);
    ASSERT_EQ(r.findings.size(), 1u) << Findings(r);
    EXPECT_EQ(r.findings[0].file, files[2]);
    EXPECT_EQ(r.findings[0].message, "frame file of frame 2 is missing");

    // A run of missing files is one problem.
    std::filesystem::remove(qs_test::FsPath(files[3]));
    // Frames 1, 2 and 3 are now all missing and only frame 0's 2 samples remain. The run of absent
    // files is reported once, under the path of its first file.
    std::filesystem::remove(qs_test::FsPath(files[1]));
    r = CheckCacheFile(files[0]);
    EXPECT_EQ(r.samplesChecked, 2);
    ASSERT_EQ(r.findings.size(), 1u) << Findings(r);
    EXPECT_EQ(r.findings[0].file, files[1]);
    EXPECT_EQ(r.findings[0].message, "frame files of frames 1 to 3 are missing");
}

// The record and sharing rules are the reader's: a file the load refuses is an error of the
// check, under the same code.
TEST_F(CacheCheck, LoadAndCheckRefuseTheSameRecordsWithTheSameCode) {
    // The fault is the load's code, and the check's first finding must carry the same code. The
    // sample is -1 for a finding about the whole file. An empty message means only the code and
    // sample are compared.
    struct Case {
        std::function<void(CacheDesc&)> damage;
        hmf::ReadFault fault;
        std::int32_t sample;
        std::string message;
    };
    // The triangle sample takes 104 bytes (20 for a face, 12 for a texture face and 36 each for 3
    // vertices and 3 texture vertices). 0x10000000 vertices at 12 bytes each make 3221225472
    // bytes, past 2^31. Findings tied to a bad record index report that index (-4, 900000) as
    // their sample.
    const Case cases[] = {
        {[](CacheDesc& d) { d.samples[0].overrides.tvFaceIndex = 2; }, hmf::ReadFault::BlockLayout,
         0, "block length 92 does not match the 104 bytes its arrays take"},
        {[](CacheDesc& d) { d.samples[1].overrides.numVerts = 0x10000000; },
         hmf::ReadFault::BlockTooLong, 1, "block length 3221225472 is 2^31 bytes or more"},
        {[](CacheDesc& d) { d.samples[2].index = -4; }, hmf::ReadFault::NegativeIndex, -4,
         "negative sample index -4"},
        {[](CacheDesc& d) {
             // Sample 2 says its vertices come from sample -3. The faces and texture vertices are
             // shown as 0 because the triangle's later samples share those arrays from sample 0.
             d.samples[2].vertIndex = -3;
             d.samples[2].verts.clear();
         },
         hmf::ReadFault::BadSharingIndex, 2,
         "a sharing index below -1 (faces 0, vertices -3, texture vertices 0)"},
        {[](CacheDesc& d) { d.samples[2].index = 900000; }, hmf::ReadFault::IndexBeyondFile, 900000,
         ""},
        {[](CacheDesc& d) { d.samples[2].overrides.faceIndex = 9; },
         hmf::ReadFault::SharesMissingSample, 2,
         "faces shared from sample 9: an array shared from a sample that has no record"},
        {[](CacheDesc& d) { d.samples[2].faceIndex = 1; }, hmf::ReadFault::SharesSharedArray, 2,
         "faces shared from sample 1: an array shared from a sample that does not hold it itself"},
        {[](CacheDesc& d) {
             // Sample 1 names itself as the source of its vertices.
             d.samples[1].verts.clear();
             d.samples[1].vertIndex = 1;
         },
         hmf::ReadFault::SharesItself, 1, ""},
        {[](CacheDesc& d) {
             // Sample 1 shares sample 0's 3 vertices but its record claims 4.
             d.samples[1].verts.clear();
             d.samples[1].vertIndex = 0;
             d.samples[1].overrides.numVerts = 4;
         },
         hmf::ReadFault::SharedCountTooLarge, 1, ""},
        {[](CacheDesc& d) { d.writeEnd = false; }, hmf::ReadFault::ShortChunkHeader, -1,
         "the file ends without an END_ chunk"},
    };
    // Each case is loaded from bytes and then checked from a file made of the same bytes. The load
    // must fail (0) with the expected fault, so the check's error code names the fault the reader
    // itself reports.
    for (const Case& c : cases) {
        const char* code = hmf::FaultCode(c.fault);
        CacheDesc d = qs_test::TriangleCache(3);
        c.damage(d);
        const std::vector<unsigned char> bytes = BuildCacheBytes(d);
        CacheHolder cache;
        EXPECT_EQ(qs_test::LoadBytes(cache, bytes), 0) << code;
        EXPECT_STREQ(hmf::FaultCode(cache.LastFault()), code);

        CacheCheckReport r = CheckBytes(bytes);
        ASSERT_FALSE(r.findings.empty()) << code;
        const CacheFinding& f = r.findings[0];
        EXPECT_EQ(f.severity, Severity::Error) << code;
        EXPECT_EQ(f.code, code) << Findings(r);
        EXPECT_EQ(f.sample, c.sample) << code;
        if (!c.message.empty()) {
            EXPECT_EQ(f.message, c.message) << code;
        }
    }
}

// What the reader plays but is almost surely wrong is a warning, never an error.
TEST_F(CacheCheck, WhatPlaysButLooksWrongIsAWarning) {
    // The NaN lambdas capture by reference. In every case the check reports no error and at least
    // one warning, the first with the expected code and sample, and the load still succeeds.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::function<void(CacheDesc&)> damage;
        std::string code;
        std::int32_t sample;
    };
    const Case cases[] = {
        {[&](CacheDesc& d) { d.samples[1].verts[2].y = nan; }, "non-finite-vertex", 1},
        {[&](CacheDesc& d) { d.samples[1].bounds = Box3(Point3(nan, 0, 0), Point3(1, 1, 1)); },
         "non-finite-bounds", 1},
        {[](CacheDesc& d) { d.samples[1].bounds = Box3(Point3(1, 0, 0), Point3(0, 1, 1)); },
         "empty-bounds", 1},
        {[](CacheDesc& d) { d.samples[0].faces[0].v[1] = d.samples[0].faces[0].v[0]; },
         "degenerate-face", 0},
        {[](CacheDesc& d) {
             // Sample 0 now holds 4 vertices. Sample 1 shares them but records 3, which is a count
             // that fits, so it loads but draws a warning.
             d.samples[0].verts.push_back(Point3(0, 0, 1));
             d.samples[1].verts.clear();
             d.samples[1].vertIndex = 0;
             d.samples[1].overrides.numVerts = 3;
         },
         "shared-count-differs", 1},
        {[](CacheDesc& d) { d.samples[2].index = 1; }, "duplicate-record", 1},
        {[](CacheDesc& d) { d.samples.erase(d.samples.begin() + 1); }, "missing-records", -1},
        {[](CacheDesc& d) { d.endFrame = 2147483647; }, "end-never-written", -1},
    };
    for (const Case& c : cases) {
        CacheDesc d = qs_test::TriangleCache(3);
        c.damage(d);
        const std::vector<unsigned char> bytes = BuildCacheBytes(d);
        CacheCheckReport r = CheckBytes(bytes);
        EXPECT_EQ(r.Count(Severity::Error), 0) << c.code << "\n" << Findings(r);
        ASSERT_GE(r.Count(Severity::Warning), 1) << c.code << "\n" << Findings(r);
        EXPECT_EQ(r.findings[0].code, c.code);
        EXPECT_EQ(r.findings[0].sample, c.sample) << c.code;
        CacheHolder cache;
        EXPECT_NE(qs_test::LoadBytes(cache, bytes), 0) << c.code;
    }
}

// Faces that index past the vertices they are built with make the build fail: an error.
TEST_F(CacheCheck, FacesPastTheVerticesAreErrors) {
    // One bad corner in the face (5, with 3 vertices) and one in the texture face (3, with 3
    // texture vertices). Samples 1 and 2 share these faces from sample 0, so each of the three
    // samples reports the same pair of errors, in sample order.
    CacheDesc d = qs_test::TriangleCache(3);
    d.samples[0].faces[0].v[2] = 5;
    d.samples[0].tvFaces[0].t[0] = 3;
    CacheCheckReport r = CheckBytes(BuildCacheBytes(d));
    EXPECT_EQ(
        Findings(r),
        "0: error face-index-out-of-range: face indices reach vertex 5 of 3 vertices\n"
        "0: error face-index-out-of-range: texture face indices reach texture vertex 3 of 3\n"
        "1: error face-index-out-of-range: face indices reach vertex 5 of 3 vertices\n"
        "1: error face-index-out-of-range: texture face indices reach texture vertex 3 of 3\n"
        "2: error face-index-out-of-range: face indices reach vertex 5 of 3 vertices\n"
        "2: error face-index-out-of-range: texture face indices reach texture vertex 3 of 3\n");
}

TEST_F(CacheCheck, BrokenChunkChainsStopTheCheckWhereTheyBreak) {
    // A two-sample triangle cache supplies one real record and block for sample 0. The HEAD
    // declares frames 0 to 1 at 30 fps with 1 step.
    CacheDesc d = qs_test::TriangleCache(2);
    const hmf::SampleRecord first = MakeRecord(d, d.samples[0]);
    const std::vector<unsigned char> block = MakeBlock(d, d.samples[0]);
    const hmf::HeadBody head{0, 1, 30, 1, 0, 0};
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        std::string what;
    };
    // Each byte image breaks the chunk chain at one point. The check stops there with exactly one
    // finding. The cut-off case keeps the header, the HEAD chunk (12-byte chunk header and 16-byte
    // body), the FRAM chunk header, the 64-byte record and only 10 of the 104 block bytes.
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
        ASSERT_EQ(r.findings.size(), 1u) << c.name << "\n" << Findings(r);
        EXPECT_EQ(r.findings[0].message, c.what) << c.name;
    }
}

// A path with no file yields a report that was never opened, rather than a finding.
TEST_F(CacheCheck, MissingFileIsNotOpened) {
    EXPECT_FALSE(CheckCacheFile(qs_test::ScratchPath(L"absent.hmf")).opened);
}

}  // namespace

// The corner limit of faces (five words) and texture faces (three): only the three corners
// count, wherever the largest one sits, in the elements taken four at a time and in those left.
TEST(CornerLimit, TheLargestCornerOfAnyElementWhateverTheCount) {
    // The face size and texture face size in bytes give 5 and 3 four-byte words an element. For
    // each count from 1 to 9, one word at a time is raised to 1000 while all others stay at 3.
    for (const std::uint64_t stride : {hmf::kFaceSize, hmf::kTVFaceSize}) {
        const size_t words = static_cast<size_t>(stride / 4);
        for (std::uint32_t count = 1; count <= 9; ++count) {
            for (size_t at = 0; at < count * words; ++at) {
                SCOPED_TRACE(testing::Message() << stride << " " << count << " " << at);
                std::vector<std::uint32_t> w(count * words, 3);
                w[at] = 1000;
                // Only the first three words of an element are corners. For example, with stride 5
                // and at = 7, 7 % 5 = 2 is a corner, so the limit is 1000 + 1. At at = 8 the word
                // is not a corner, so the limit stays 3 + 1 = 4.
                const bool corner = at % words < 3;
                const auto* bytes = reinterpret_cast<const unsigned char*>(w.data());
                EXPECT_EQ(hmf::CornerLimit(bytes, count, stride), corner ? 1001u : 4u);
            }
        }
        // No elements gives a limit of 0, even with a null pointer.
        EXPECT_EQ(hmf::CornerLimit(nullptr, 0, stride), 0u);
    }
}
