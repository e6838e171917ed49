// The cache writer's bytes, read back through the format's own decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cachefile/ByteSource.h"
#include "cachefile/Format.h"
#include "cachewriter/ByteBuilder.h"
#include "cachewriter/CacheWriter.h"
#include "cachewriter/WaveGenerator.h"
#include "host/BinaryFile.h"
#include "tests/support/TestHost.h"

using namespace cachewriter;

namespace {

// One decoded chunk: only the member that matches `tag` is filled (`head` for HEAD, `record` and
// `block` for FRAM), and an END_ chunk keeps every default.
struct Chunk {
    std::uint32_t tag = 0;
    hmf::HeadBody head;
    hmf::SampleRecord record;
    std::vector<unsigned char> block;
};

// `chunks` keeps whatever was decoded before the walk stopped, so a failed parse still shows how
// far it got. `trailing` counts the bytes after END_.
struct Parsed {
    bool ok = false;  // well formed, ending in END_ with nothing after it
    hmf::FileHeader header;
    std::vector<Chunk> chunks;
    std::uint64_t trailing = 0;
};

// A strict walk over the bytes: every chunk header valid, every block of the record's length.
Parsed Parse(const std::vector<unsigned char>& bytes) {
    // Any short read, bad marker or unknown tag returns this with `ok` still false.
    Parsed p;
    MemorySource src(bytes);
    unsigned char hb[hmf::kHeaderSize];
    if (!src.Read(hb, sizeof hb))
        return p;
    p.header = hmf::DecodeFileHeader(hb);
    // The extension is skipped by the size the header states, not by any length known to the test.
    if (!p.header.MagicMatches() || !src.Skip(p.header.extensionSize))
        return p;
    for (;;) {
        unsigned char cb[hmf::kChunkHeaderSize];
        if (!src.Read(cb, sizeof cb))
            return p;
        hmf::ChunkHeader ch = hmf::DecodeChunkHeader(cb);
        // The marker is checked before the tag, so a chunk with the right marker but an unknown
        // tag still fails below.
        if (ch.marker != hmf::kChunkMarker)
            return p;
        Chunk c;
        c.tag = ch.tag;
        if (ch.tag == hmf::kTagHead) {
            unsigned char b[hmf::kHeadBodySize];
            if (!src.Read(b, sizeof b))
                return p;
            c.head = hmf::DecodeHeadBody(b);
        } else if (ch.tag == hmf::kTagFram) {
            unsigned char r[hmf::kRecordSize];
            if (!src.Read(r, sizeof r))
                return p;
            c.record = hmf::DecodeSampleRecord(r);
            // The block length comes from the record's own counts. If the counts disagree with the
            // bytes written, the next chunk header is misread and the walk fails.
            c.block.resize(c.record.BlockLength());
            if (!src.Read(c.block.data(), c.block.size()))
                return p;
        } else if (ch.tag != hmf::kTagEnd) {
            return p;
        }
        // END_ is pushed too, so on success the list ends with it. A single file therefore holds
        // its samples plus two chunks: HEAD and END_.
        p.chunks.push_back(std::move(c));
        if (ch.tag == hmf::kTagEnd)
            break;
    }
    // Trailing bytes do not clear `ok`. Callers compare `trailing` themselves.
    p.trailing = src.Remaining();
    p.ok = true;
    return p;
}

// Returns an empty vector when the file cannot be opened. The length comes from `Size()`, and the
// result of `Read` is not checked.
std::vector<unsigned char> ReadFile(const std::wstring& path) {
    std::vector<unsigned char> bytes;
    auto f = BinaryFile::OpenRead(path);
    if (!f)
        return bytes;
    bytes.resize(static_cast<size_t>(f->Size()));
    f->Read(bytes.data(), bytes.size());
    return bytes;
}

// Reads at most `size` bytes of the field and stops at the first zero. A field filled to its end
// without a terminator yields exactly `size` characters.
std::string FieldText(const hmf::FileHeader& h, size_t offset, size_t size) {
    const char* p = reinterpret_cast<const char*>(h.info.data() + offset);
    return std::string(p, strnlen(p, size));
}

// A point is three floats at 4-byte steps, 12 bytes in all, matching the 12-byte stride of the
// vertex arrays below.
Point3 PointAt(const std::vector<unsigned char>& block, size_t offset) {
    return {hmf::LoadF32(&block[offset]), hmf::LoadF32(&block[offset + 4]),
            hmf::LoadF32(&block[offset + 8])};
}

}  // namespace

struct WaveCase {
    const char* name;
    std::uint16_t version;
    int steps;
    bool tverts;
    bool shared;
    // Number of 0xAB bytes placed in the header extension.
    size_t extension;
};

class WaveRoundTrip : public ::testing::TestWithParam<WaveCase> {};

// Every sample comes back with the record a consistent writer stores and the arrays laid out
// in the format's order.
TEST_P(WaveRoundTrip, DecodesToTheDescription) {
    const WaveCase& wc = GetParam();
    WaveOptions o;
    o.grid = 5;
    o.frames = 4;
    o.steps = wc.steps;
    o.startFrame = 10;
    o.fps = 24;
    o.version = wc.version;
    o.textureVerts = wc.tverts;
    o.sharedTopology = wc.shared;
    CacheDesc desc = MakeWaveCache(o);
    // No `extensionSize` is set here, yet the header is expected to state the byte count. The
    // header test below sets the size apart from the bytes.
    desc.extension.assign(wc.extension, 0xAB);

    Parsed p = Parse(BuildCacheBytes(desc));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.trailing, 0u);
    EXPECT_EQ(p.header.version, wc.version);
    EXPECT_EQ(p.header.readerVersion, wc.version);
    EXPECT_EQ(p.header.extensionSize, wc.extension);

    const int samples = 4 * wc.steps;
    // Grid samples are 4 frames times `steps`, plus the HEAD and END_ chunks.
    ASSERT_EQ(p.chunks.size(), static_cast<size_t>(samples) + 2);
    EXPECT_EQ(p.chunks.front().tag, hmf::kTagHead);
    EXPECT_EQ(p.chunks.back().tag, hmf::kTagEnd);
    const hmf::HeadBody& head = p.chunks.front().head;
    EXPECT_EQ(head.startFrame, 10);
    // Frames 10 to 13 are four frames: version 6 stores 13, earlier versions store one past it,
    // 14.
    EXPECT_EQ(head.endFrame, wc.version >= 6 ? 13 : 14);  // inclusive end from version 6
    EXPECT_EQ(head.fps, 24);
    EXPECT_EQ(head.steps, wc.steps);
    EXPECT_EQ(head.flags, 0);

    // A 5×5 grid has 25 vertices and 4×4 cells of two triangles, 32 faces. Texture vertices are
    // one per vertex.
    const std::uint32_t nv = 25, nf = 32, nt = wc.tverts ? 25 : 0;
    for (int i = 0; i < samples; ++i) {
        const Chunk& c = p.chunks[static_cast<size_t>(i) + 1];
        ASSERT_EQ(c.tag, hmf::kTagFram);
        const hmf::SampleRecord& r = c.record;
        SCOPED_TRACE(i);
        EXPECT_EQ(r.index, i);
        // Counts describe the sample itself, shared or not.
        EXPECT_EQ(r.numVerts, nv);
        EXPECT_EQ(r.numFaces, nf);
        EXPECT_EQ(r.numTVerts, nt);
        // The first sample always holds the topology. With sharing, every later one points at
        // sample 0 and drops faces and texture vertices from its block.
        const bool owns = i == 0 || !wc.shared;
        EXPECT_EQ(r.faceIndex, owns ? -1 : 0);
        // Vertices are never shared, since each sample of the wave moves.
        EXPECT_EQ(r.vertIndex, -1);
        // Without texture vertices there is nothing to refer to, so the index stays -1 even when
        // sharing.
        EXPECT_EQ(r.tvertIndex, owns || !wc.tverts ? -1 : 0);
        EXPECT_EQ(r.tvFaceIndex, r.faceIndex);
        EXPECT_EQ(r.numTVFaces, wc.tverts ? nf : 0u);

        // A face is five 32-bit values (three indices, smoothing group, flags), 20 bytes, plus 12
        // bytes for its texture face. With texture vertices, 32 faces give 1024 bytes.
        const size_t faceBytes = owns ? nf * (20 + (wc.tverts ? 12 : 0)) : 0;
        const size_t tvertBytes = owns ? nt * 12 : 0;
        // The block holds faces and texture faces, then vertices, then texture vertices. For
        // "v6_shared_tverts", sample 0 is 1024 + 300 + 300 = 1624 bytes and a sharing sample is
        // 300.
        ASSERT_EQ(c.block.size(), faceBytes + nv * 12 + tvertBytes);

        const std::vector<Point3> verts = desc.samples[static_cast<size_t>(i)].verts;
        // Vertices begin right after the face bytes: first at `faceBytes`, last at 24 × 12 past
        // it.
        EXPECT_EQ(PointAt(c.block, faceBytes), verts.front());
        EXPECT_EQ(PointAt(c.block, faceBytes + 12 * (nv - 1)), verts.back());
        Box3 box;
        box.IncludePoints(verts.data(), static_cast<int>(verts.size()));
        // Unless given, the record's bounds are the minimum and maximum of the sample's own
        // vertices.
        EXPECT_EQ(Point3(r.boundsMin[0], r.boundsMin[1], r.boundsMin[2]), box.pmin);
        EXPECT_EQ(Point3(r.boundsMax[0], r.boundsMax[1], r.boundsMax[2]), box.pmax);
        if (owns) {
            // Face 1 of the first cell: vertices d, c, a = 6, 5, 0; smoothing group 1, flags 3.
            EXPECT_EQ(hmf::LoadU32(&c.block[20]), 6u);
            EXPECT_EQ(hmf::LoadU32(&c.block[24]), 5u);
            EXPECT_EQ(hmf::LoadU32(&c.block[28]), 0u);
            EXPECT_EQ(hmf::LoadU32(&c.block[32]), 1u);
            EXPECT_EQ(hmf::LoadU32(&c.block[36]), 3u);
            if (wc.tverts) {
                // Texture faces start after the 32 × 20 face bytes. The second one, face 1, sits
                // at 640 + 12 = 652.
                EXPECT_EQ(hmf::LoadU32(&c.block[nf * 20 + 12]),
                          6u);  // texture face 1 follows the faces
                // Texture vertex 24, the last of 25, is the grid's far corner at (1, 1, 0).
                EXPECT_EQ(PointAt(c.block, faceBytes + nv * 12 + 12 * 24), Point3(1, 1, 0));
            }
        }
    }
}

// The lambda names each instance after its case, so failures read as, for example,
// "Variants/WaveRoundTrip.DecodesToTheDescription/v5_no_tverts_shared".
INSTANTIATE_TEST_SUITE_P(Variants, WaveRoundTrip,
                         ::testing::Values(WaveCase{"v6_shared_tverts", 6, 1, true, true, 0},
                                           WaveCase{"v6_steps3_per_sample", 6, 3, true, false, 0},
                                           WaveCase{"v5_no_tverts_shared", 5, 2, false, true, 7},
                                           WaveCase{"v4_no_tverts_per_sample", 4, 1, false, false,
                                                    0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CacheWriter, SharingAllThreeArraysGivesAnEmptyBlockWithTheHoldersCounts) {
    CacheDesc desc;
    SampleDesc a;
    a.index = 0;
    a.faces = GridFaces(3);
    a.verts = WaveVerts(3, 0.0);
    a.tverts = GridTVerts(3);
    SampleDesc b;
    b.index = 1;
    // Sample 1 owns nothing and takes faces, vertices and texture vertices from sample 0.
    b.faceIndex = b.vertIndex = b.tvertIndex = 0;
    desc.samples = {b, a};  // records in any order; sharing resolves by index, not position

    Parsed p = Parse(BuildCacheBytes(desc));
    ASSERT_TRUE(p.ok);
    // HEAD, two FRAM chunks, END_.
    ASSERT_EQ(p.chunks.size(), 4u);
    const hmf::SampleRecord& r = p.chunks[1].record;
    EXPECT_EQ(r.index, 1);
    // A 3-point grid gives 9 vertices and 2 × 2 × 2 = 8 faces, counts the record takes from the
    // sample it shares with.
    EXPECT_EQ(r.numVerts, 9u);
    EXPECT_EQ(r.numFaces, 8u);
    EXPECT_EQ(r.numTVerts, 9u);
    EXPECT_EQ(r.numTVFaces, 8u);
    EXPECT_EQ(r.tvFaceIndex, 0);
    EXPECT_TRUE(p.chunks[1].block.empty());
    // Bounds of a sample that shares vertices come from the vertices it uses.
    EXPECT_EQ(r.boundsMin[0], -50.0f);
    EXPECT_EQ(r.boundsMax[1], 50.0f);
    EXPECT_EQ(p.chunks[2].record.index, 0);
    // Sample 0 holds everything: 8 faces of 20 + 12 bytes, plus 9 vertices and 9 texture vertices
    // of 12 bytes each, 256 + 108 + 108 = 472.
    EXPECT_EQ(p.chunks[2].block.size(), 8u * 32 + 9 * 12 + 9 * 12);
}

// `overrides` replace record fields after they are computed, and `rawBlock` replaces the block the
// writer would build.
TEST(CacheWriter, ExplicitBoundsOverridesAndRawBlocksAreWrittenAsGiven) {
    CacheDesc desc;
    SampleDesc s;
    s.index = 0;
    s.verts = {{1, 2, 3}};
    s.bounds = Box3({-9, -8, -7}, {7, 8, 9});
    s.overrides.index = -5;
    s.overrides.numVerts = 0x7FFFFFFF;
    s.overrides.reserved = 0xDEADBEEF;
    desc.samples.push_back(s);
    SampleDesc t;
    t.index = 1;
    t.rawBlock = std::vector<unsigned char>{1, 2, 3};
    desc.samples.push_back(t);

    std::vector<unsigned char> bytes = BuildCacheBytes(desc);
    // File header, a 28-byte HEAD chunk, two FRAM chunks of a 12-byte header and a 64-byte record,
    // a 12-byte block of one vertex, the 3 raw bytes, and a 12-byte END_.
    ASSERT_EQ(bytes.size(), hmf::kHeaderSize + 28 + 2 * (12 + 64) + 12 + 3 + 12);
    unsigned char rec[hmf::kRecordSize];
    // The record is read at a fixed offset rather than through Parse, whose block length would
    // come from the overridden counts. The first record follows the file header, the HEAD chunk
    // and one chunk header.
    std::memcpy(rec, &bytes[hmf::kHeaderSize + 28 + 12], sizeof rec);
    hmf::SampleRecord r = hmf::DecodeSampleRecord(rec);
    EXPECT_EQ(r.index, -5);
    EXPECT_EQ(r.numVerts, 0x7FFFFFFFu);
    EXPECT_EQ(r.reserved, 0xDEADBEEFu);
    EXPECT_EQ(r.boundsMin[2], -7.0f);
    EXPECT_EQ(r.boundsMax[0], 7.0f);
    // The block follows the 64-byte record untouched by the overridden counts.
    EXPECT_EQ(PointAt(bytes, hmf::kHeaderSize + 28 + 12 + 64), Point3(1, 2, 3));  // block unchanged
}

TEST(CacheWriter, HeaderCarriesInfoTextsPrefixVersionsAndTrailingBytes) {
    CacheDesc desc;
    desc.version = 7;
    desc.readerVersion = 9;
    // The 40-character project text overflows its 32-byte field. The 320-character notes exactly
    // fill theirs.
    desc.info = {"Ann \xC3\x89vora", std::string(40, 'p'), "grid", std::string(320, 'n')};
    desc.infoPrefix[0] = 0x11;
    desc.infoPrefix[31] = 0x22;
    desc.extension = {1, 2, 3, 4, 5};
    desc.extensionSize = 3;  // disagrees with the bytes on purpose
    desc.trailing.assign(100, 0);

    std::vector<unsigned char> bytes = BuildCacheBytes(desc);
    // All 5 extension bytes are written despite the stated 3, then HEAD (28), END_ (12) and the
    // 100 trailing zeros. No samples were given.
    EXPECT_EQ(bytes.size(), hmf::kHeaderSize + 5 + 28 + 12 + 100);
    unsigned char hb[hmf::kHeaderSize];
    std::memcpy(hb, bytes.data(), sizeof hb);
    hmf::FileHeader h = hmf::DecodeFileHeader(hb);
    EXPECT_TRUE(h.MagicMatches());
    EXPECT_EQ(h.version, 7);
    EXPECT_EQ(h.readerVersion, 9);
    EXPECT_EQ(h.extensionSize, 3);
    // Prefix bytes appear at the same positions of the info area.
    EXPECT_EQ(h.info[0], 0x11);
    EXPECT_EQ(h.info[31], 0x22);
    EXPECT_EQ(FieldText(h, hmf::kInfoArtistOffset, 32), "Ann \xC3\x89vora");
    // Texts of the field's size or longer fill it without a terminator.
    EXPECT_EQ(FieldText(h, hmf::kInfoProjectOffset, 32), std::string(32, 'p'));
    EXPECT_EQ(FieldText(h, hmf::kInfoMeshNameOffset, 32), "grid");
    EXPECT_EQ(FieldText(h, hmf::kInfoNotesOffset, 320), std::string(320, 'n'));
}

TEST(CacheWriter, MultiFileSetHasOneCompleteFilePerFrame) {
    WaveOptions o;
    o.grid = 3;
    o.frames = 3;
    o.steps = 2;
    o.multiFile = true;
    CacheDesc desc = MakeWaveCache(o);
    std::wstring base = qs_test::ScratchPath(L"shot_");
    std::vector<std::wstring> paths = WriteFrameFiles(desc, base);
    ASSERT_EQ(paths.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Names are the base plus a four-digit frame number, so frame 0 is "shot_0000.hmf".
        EXPECT_EQ(paths[static_cast<size_t>(k)], base + L"000" + std::to_wstring(k) + L".hmf");
        Parsed p = Parse(ReadFile(paths[static_cast<size_t>(k)]));
        ASSERT_TRUE(p.ok);
        // Each file holds HEAD, the frame's two samples and END_.
        ASSERT_EQ(p.chunks.size(), 4u);
        const hmf::HeadBody& head = p.chunks[0].head;
        EXPECT_EQ(head.flags & hmf::kFlagMultiFile, hmf::kFlagMultiFile);
        // Every file's head states the whole range, frames 0 to 2, not just its own frame.
        EXPECT_EQ(head.endFrame, 2);
        EXPECT_EQ(head.steps, 2);
        // Records carry the index within the whole cache.
        EXPECT_EQ(p.chunks[1].record.index, 2 * k);
        EXPECT_EQ(p.chunks[2].record.index, 2 * k + 1);
        EXPECT_EQ(p.chunks[3].tag, hmf::kTagEnd);
    }
    EXPECT_EQ(FrameFilePath(L"x", 12), L"x0012.hmf");
}

TEST(CacheWriter, WritesSingleFilesToWidePaths) {
    WaveOptions o;
    o.grid = 2;
    o.frames = 2;
    CacheDesc desc = MakeWaveCache(o);
    // A path with non-ASCII characters; the written bytes must equal the in-memory build.
    std::wstring path = qs_test::ScratchPath(L"vague \u00e9\u6ce2.hmf");
    ASSERT_TRUE(WriteCacheFile(desc, path));
    EXPECT_EQ(ReadFile(path), BuildCacheBytes(desc));
    EXPECT_FALSE(WriteCacheFile(desc, qs_test::ScratchPath(L"no/such/folder.hmf")));
}

// The stream holds only the samples others share with, yet writes the in-memory writer's
// bytes, and the sizes it states beforehand are the sizes written.
TEST(CacheFileStream, WritesTheSameBytesAsTheWholeDescriptionSampleBySample) {
    struct Case {
        const char* name;
        bool sharedTopology, textureVerts, multiFile;
        int steps;
    };
    const Case cases[] = {
        {"shared topology", true, true, false, 1},
        {"own topology per sample", false, true, false, 2},
        {"no texture vertices", true, false, false, 1},
        {"frame files", true, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveOptions o;
        o.grid = 4;
        o.frames = 3;
        o.steps = c.steps;
        o.sharedTopology = c.sharedTopology;
        o.textureVerts = c.textureVerts;
        o.multiFile = c.multiFile;
        o.info.notes = "streamed";
        const CacheDesc whole = MakeWaveCache(o);

        // `held` keeps the head and sample 0, the only sample others share with. Every sample is
        // made afresh just before it is added.
        CacheDesc held = MakeWaveHead(o);
        held.samples.push_back(MakeWaveSample(o, 0));
        // Frame files hold `steps` samples each; otherwise one file holds all. With 3 frames and 2
        // steps, files open at samples 0, 2 and 4.
        const int perFile = c.multiFile ? c.steps : WaveSampleCount(o);
        std::uint64_t stated = 0;
        CacheFileStream stream;
        std::wstring path;
        std::vector<std::wstring> paths;
        for (int i = 0; i < WaveSampleCount(o); ++i) {
            if (i % perFile == 0) {
                if (i > 0) {
                    ASSERT_TRUE(stream.Finish());
                }
                path = qs_test::ScratchPath(L"streamed" + std::to_wstring(i / perFile) + L".hmf");
                paths.push_back(path);
                ASSERT_TRUE(stream.Open(held, path));
                // The bytes of a file apart from its samples are counted once per file, and each
                // sample's chunk is counted as it is added.
                stated += FileFrameSize(held);
            }
            const SampleDesc sample = MakeWaveSample(o, i);
            stated += SampleChunkSize(held, sample);
            ASSERT_TRUE(stream.Add(sample));
        }
        ASSERT_TRUE(stream.Finish());

        std::uint64_t written = 0;
        for (size_t k = 0; k < paths.size(); ++k) {
            const std::vector<unsigned char> bytes = ReadFile(paths[k]);
            written += bytes.size();
            EXPECT_EQ(bytes, c.multiFile ? BuildFrameFileBytes(whole, static_cast<int>(k))
                                         : BuildCacheBytes(whole))
                << k;
        }
        EXPECT_EQ(paths.size(), c.multiFile ? 3u : 1u);
        // The sizes predicted beforehand must add up to exactly the bytes on disk.
        EXPECT_EQ(written, stated);
    }

    // A file that cannot be created, and one whose writing fails, report it.
    CacheFileStream stream;
    const CacheDesc desc = MakeWaveHead(WaveOptions{});
    // After a failed Open, Add and Finish fail too.
    EXPECT_FALSE(stream.Open(desc, qs_test::ScratchPath(L"no/such/folder.hmf")));
    EXPECT_FALSE(stream.Add(SampleDesc{}));
    EXPECT_FALSE(stream.Finish());
}

// A stream whose range is known only at its end writes a placeholder start, then rewrites it:
// the start bytes stand alone and are exactly what comes before the first sample.
TEST(CacheFileStream, StartBytesAreThoseBeforeTheFirstSample) {
    WaveOptions o;
    o.grid = 3;
    o.frames = 2;
    o.info.artist = "start";
    const CacheDesc whole = MakeWaveCache(o);
    // These bytes hold no sample, so they can be written first and rewritten once the range is
    // known.
    const std::vector<unsigned char> start = FileStartBytes(whole);
    const std::vector<unsigned char> bytes = BuildCacheBytes(whole);
    ASSERT_LT(start.size(), bytes.size());
    EXPECT_TRUE(std::equal(start.begin(), start.end(), bytes.begin()));
    // The file's size minus its frame bytes not in `start` (those after the last sample) equals
    // `start` plus the two sample chunks.
    EXPECT_EQ(start.size() + SampleChunkSize(whole, whole.samples[0]) +
                  SampleChunkSize(whole, whole.samples[1]),
              bytes.size() - (FileFrameSize(whole) - start.size()));
}

// The builder writes pieces in any order, and even broken ones, for tests of damaged files.
TEST(ByteBuilder, AssemblesAndTruncatesArbitraryPieces) {
    hmf::HeadBody head;
    head.endFrame = hmf::kEndFrameNeverWritten;
    hmf::SampleRecord rec;
    rec.index = -7;
    ByteBuilder b;
    b.Header(MakeFileHeader(6, 6))
        .FramChunk(rec)
        .HeadChunk(head)
        .ChunkHeader(hmf::MakeTag("JUNK"), 1234, 99);
    Parsed p = Parse(b.Data());
    EXPECT_FALSE(p.ok);  // stops at the wrong marker
    ASSERT_EQ(p.chunks.size(), 2u);
    EXPECT_EQ(p.chunks[0].tag, hmf::kTagFram);  // FRAM before HEAD, as asked
    EXPECT_EQ(p.chunks[0].record.index, -7);
    // The "never written" end frame is the largest 32-bit signed value.
    EXPECT_EQ(p.chunks[1].head.endFrame, 2147483647);
    const size_t full = b.Size();
    EXPECT_EQ(hmf::LoadU32(&b.Data()[full - 12]), 1234u);
    EXPECT_EQ(hmf::LoadU32(&b.Data()[full - 8]), hmf::MakeTag("JUNK"));
    EXPECT_EQ(hmf::LoadU32(&b.Data()[full - 4]), 99u);
    // Truncating to more than the current size leaves the size as it is.
    b.Truncate(full - 1).Truncate(full + 10);
    EXPECT_EQ(b.Size(), full - 1);
}
