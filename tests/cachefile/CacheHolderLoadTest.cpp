// Loading a cache file into a CacheHolder: header acceptance, frame ranges, records, sample
// times, progress prompts, ESC, frame-rate warnings, and files that must be refused.
#include <gtest/gtest.h>

#include "cachefile/ByteSource.h"
#include "cachefile/CacheHolder.h"
#include "cachefile/ReadObserver.h"
#include "cachewriter/ByteBuilder.h"
#include "cachewriter/CacheWriter.h"
#include "host/MessageBox.h"
#include "host/TextConvert.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"

#include <filesystem>

using namespace cachewriter;
using qs_test::LoadBytes;
using qs_test::TriangleCache;

namespace {

// Each test gets a fresh holder, and loads within one test reuse it, so a later load must fully
// replace the earlier table.
class CacheLoad : public qs_test::HostTest {
protected:
    CacheHolder cache;
};

// Builds a HEAD body. The defaults are 30 fps, 1 step and no flags.
hmf::HeadBody Head(std::int32_t start, std::int32_t end, std::uint16_t fps = 30,
                   std::uint16_t steps = 1, std::uint16_t flags = 0) {
    hmf::HeadBody h;
    h.startFrame = start;
    h.endFrame = end;
    h.fps = fps;
    h.steps = steps;
    h.flags = flags;
    return h;
}

}  // namespace

// Version 3 is refused, and so is any file needing a reader above 6. A newer file (7 or 9) that a
// version-6 reader can read is accepted. A refusal shows exactly one OK message box, an acceptance
// shows none, and neither leaves a prompt on the stack.
TEST_F(CacheLoad, HeaderAcceptanceByVersion) {
    struct Case {
        std::uint16_t version, readerVersion;
        bool accepted;
    } cases[] = {
        {3, 3, false}, {4, 4, true}, {5, 5, true}, {6, 6, true},
        {6, 7, false}, {7, 6, true}, {9, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << "/" << c.readerVersion);
        host().ClearOutputs();
        CacheDesc d = TriangleCache(2);
        d.version = c.version;
        d.readerVersion = c.readerVersion;
        EXPECT_EQ(LoadBytes(cache, BuildCacheBytes(d)) != 0, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(host().MessageBoxes().empty());
        } else {
            ASSERT_EQ(host().MessageBoxes().size(), 1u);
            EXPECT_EQ(host().MessageBoxes()[0].text, L"Incompatible file version");
            EXPECT_EQ(host().MessageBoxes()[0].caption, L"HMF Read Error");
            EXPECT_EQ(host().MessageBoxes()[0].type, MB_OK);
        }
        EXPECT_TRUE(host().PromptStack().empty());
    }
}

// A wrong first byte of the mark, or a header cut to 469 bytes, fails with no message box and no
// listener text.
TEST_F(CacheLoad, NotACacheFileFailsSilently) {
    std::vector<unsigned char> bytes = BuildCacheBytes(TriangleCache(2));
    std::vector<unsigned char> wrongMagic = bytes;
    wrongMagic[0] = 'X';
    std::vector<unsigned char> shortHeader(bytes.begin(), bytes.begin() + 469);
    for (const auto& b : {wrongMagic, shortHeader}) {
        EXPECT_EQ(LoadBytes(cache, b), 0);
        EXPECT_TRUE(host().MessageBoxes().empty());
        EXPECT_TRUE(host().ListenerText().empty());
    }
}

// The HEAD spans frames 0 to 10. Versions before 6 count end − start frames, so 10 × 2 = 20
// entries. Version 6 and later include the end frame, so 11 × 2 = 22. The sample-time table always
// has one time per entry.
TEST_F(CacheLoad, EntryCountFollowsVersionRules) {
    struct Case {
        std::uint16_t version;
        int steps;
        int entries;
    } cases[] = {{4, 2, 20}, {5, 2, 20}, {6, 2, 22}, {7, 1, 11}, {5, 1, 10}, {6, 1, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ByteBuilder b;
        // A file version above 6 is paired with reader version 6, so the header is accepted.
        b.Header(MakeFileHeader(c.version, c.version > 6 ? 6 : c.version))
            .HeadChunk(Head(0, 10, 30, static_cast<std::uint16_t>(c.steps)))
            .EndChunk();
        ASSERT_NE(LoadBytes(cache, b.Data()), 0);
        EXPECT_EQ(cache.EntryCount(), c.entries);
        ASSERT_TRUE(cache.HasSampleRange());
        EXPECT_EQ(static_cast<int>(cache.SampleTimes()->size()), c.entries);
    }
}

TEST_F(CacheLoad, RecordsAreDeferredWithTheirTimesAndBlocks) {
    // Loading from a real file keeps the path and the info block. Records are only noted
    // (deferred), not decoded, so nothing is held and loaded memory is 0.
    CacheDesc d = TriangleCache(11, 2);  // version 6, frames 0..10, 2 steps: 22 entries
    d.info.artist = "ann";
    std::wstring path = qs_test::ScratchPath(L"c.hmf");
    ASSERT_TRUE(WriteCacheFile(d, path));
    auto file = FileSource::Open(path);
    ASSERT_NE(cache.LoadFile(file.get(), LoadRequest{path}, qs_test::HostReads()), 0);
    EXPECT_EQ(cache.EntryCount(), 22);
    EXPECT_EQ(cache.FilePath(), path);
    EXPECT_EQ(cache.FileInfo(), MakeInfoBlock(d.info));
    // At 30 fps a frame is 160 ticks, so with 2 steps the samples are 80 ticks apart.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cache.EntryAt(i).time, 80 * i);
    const CacheEntry& e0 = cache.EntryAt(0);
    EXPECT_TRUE(e0.valid && e0.deferred);
    EXPECT_FALSE(e0.Holds());
    // The deferred size is the bytes the block will take: 20 for a face, 12 for a texture face,
    // and 36 each for 3 vertices and 3 texture vertices.
    EXPECT_EQ(e0.memSize, 20u + 12u + 36u + 36u);
    EXPECT_EQ(cache.EntryAt(1).memSize, 36u);  // shares faces and texture vertices
    EXPECT_EQ(cache.LoadedMemory(), 0u);
}

// The sample time is frame × ticks per frame plus step × ticks per frame / steps. Frame 2 at 30
// fps starts at 2 × 160 = 320, and 4 steps are 40 apart, ending at 3 × 160 + 3 × 40 = 600.
TEST_F(CacheLoad, SampleTimesSplitFramesIntoSteps) {
    ByteBuilder b;
    b.Header(MakeFileHeader(6, 6)).HeadChunk(Head(2, 3, 30, 4)).EndChunk();
    ASSERT_NE(LoadBytes(cache, b.Data()), 0);
    std::vector<TimeValue> expected = {320, 360, 400, 440, 480, 520, 560, 600};
    EXPECT_EQ(*cache.SampleTimes(), expected);
    b = ByteBuilder();
    b.Header(MakeFileHeader(6, 6)).HeadChunk(Head(0, 0, 25, 3)).EndChunk();
    ASSERT_NE(LoadBytes(cache, b.Data()), 0);
    expected = {0, 64, 128};  // 192 / 3 = 64 exactly
    EXPECT_EQ(*cache.SampleTimes(), expected);
}

// The 37 extension bytes sit between the 470-byte header and the HEAD chunk. The first record
// follows the HEAD's 12-byte chunk header, its 16-byte body and the FRAM's 12-byte chunk header.
TEST_F(CacheLoad, ExtensionBytesAreSkipped) {
    CacheDesc d = TriangleCache(3);
    d.extension.assign(37, 0xAB);
    ASSERT_NE(LoadBytes(cache, BuildCacheBytes(d)), 0);
    EXPECT_EQ(cache.EntryCount(), 3);
    EXPECT_EQ(cache.EntryAt(0).recordOffset, 470 + 37 + 12 + 16 + 12);
}

// Samples 1 and 2 take every array from sample 0, so their blocks are empty.
TEST_F(CacheLoad, SampleSharingEverythingHasAnEmptyBlock) {
    CacheDesc d = TriangleCache(2);
    d.samples[1].vertIndex = 0;
    d.samples[1].verts.clear();
    d.samples.push_back(d.samples[1]);
    d.samples.back().index = 2;
    d.endFrame = 2;
    std::vector<unsigned char> bytes = BuildCacheBytes(d);
    ASSERT_NE(LoadBytes(cache, bytes), 0);
    // An empty block has nothing to defer. The entry counts as held at once with a size of 0, and
    // the next record directly follows this record's 64 bytes.
    EXPECT_EQ(cache.EntryAt(1).memSize, 0u);
    EXPECT_EQ(cache.EntryAt(1).deferred, 0);  // held, nothing to read
    // The record of sample 2 follows the record of sample 1 directly.
    EXPECT_EQ(cache.EntryAt(2).recordOffset, cache.EntryAt(1).recordOffset + 64 + 12);
}

// With no texture vertices, no texture faces are stored either. The size is just one face (20) and
// 3 vertices (36). GetEntry decodes the sample on demand.
TEST_F(CacheLoad, NoTextureVerticesMeansNoTextureFaces) {
    CacheDesc d = TriangleCache(1);
    d.samples[0].tverts.clear();
    d.samples[0].tvFaces.clear();
    ASSERT_NE(LoadBytes(cache, BuildCacheBytes(d)), 0);
    CacheEntry* e = cache.GetEntry(0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->memSize, 20u + 36u);
    EXPECT_TRUE(e->Faces() && e->Verts());
    EXPECT_FALSE(e->TVFaces());
    EXPECT_EQ(e->numTVerts, 0u);
    EXPECT_EQ(e->Verts()[1].x, 1.0f);
}

// The added face reaches vertex 9, so 10 vertices are needed. The texture face reaches 4, so 5 are
// needed. The limit is the largest corner + 1.
TEST_F(CacheLoad, DecodedFacesKnowTheVertexCountTheyNeed) {
    CacheDesc d = TriangleCache(2);
    d.samples[0].faces.push_back(cachewriter::FaceRecord{{2, 9, 0}, 1, 7});
    d.samples[0].tvFaces.push_back(cachewriter::TVFaceRecord{{4, 0, 1}});
    d.samples[0].verts.resize(10);
    ASSERT_NE(LoadBytes(cache, BuildCacheBytes(d)), 0);
    CacheEntry* e = cache.GetEntry(0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->FaceVertLimit(), 10u);
    EXPECT_EQ(e->TVFaceVertLimit(), 5u);
    // Sample 1 builds with sample 0's faces and owns none, so its limit is 0. Releasing sample 0
    // clears its limits too.
    e = cache.GetEntry(1);  // shares the faces: nothing of its own to bound
    ASSERT_TRUE(e);
    EXPECT_EQ(e->FaceVertLimit(), 0u);
    ASSERT_EQ(cache.ReleaseEntry(cache.EntryAt(0)), 1);
    EXPECT_EQ(cache.EntryAt(0).FaceVertLimit(), 0u);
}

// The HEAD declares only frame 0, but three records arrive. The table grows to fit them, and
// reading past its last entry throws TabIndexError.
TEST_F(CacheLoad, RecordsBeyondTheRangeExtendTheTable) {
    CacheDesc d = TriangleCache(3);
    d.endFrame = 0;  // one frame declared, three recorded
    ASSERT_NE(LoadBytes(cache, BuildCacheBytes(d)), 0);
    EXPECT_EQ(cache.EntryCount(), 3);
    EXPECT_TRUE(cache.EntryAt(2).valid);
    EXPECT_THROW(cache.EntryAt(3), TabIndexError);
}

// The records of samples 0 and 3 trade places in the file. Each entry must still decode to the
// triangle of its own index.
TEST_F(CacheLoad, RecordsInAnyOrder) {
    CacheDesc d = TriangleCache(4);
    std::swap(d.samples[0], d.samples[3]);
    ASSERT_NE(LoadBytes(cache, BuildCacheBytes(d)), 0);
    for (int i = 0; i < 4; ++i) {
        CacheEntry* e = cache.GetEntry(i);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Verts()[0].x, qs_test::TriangleX(i));
    }
}

// Version 4 reads every array at load. Removing the file afterwards proves that GetEntry needs
// nothing from disk and that no entry is left deferred.
TEST_F(CacheLoad, Version4ReadsArraysAtLoadAndWidensBounds) {
    CacheDesc d = TriangleCache(3, 1, 4);
    d.samples[0].bounds = Box3(Point3(0, 0, 0), Point3(0.5f, 0.5f, 0));
    d.samples[2].vertIndex = 0;
    d.samples[2].verts.clear();
    std::wstring path = qs_test::ScratchPath(L"v4.hmf");
    ASSERT_TRUE(WriteCacheFile(d, path));
    ASSERT_NE(qs_test::LoadPath(cache, path), 0);
    std::filesystem::remove(qs_test::FsPath(path));
    for (int i = 0; i < 3; ++i) {
        CacheEntry* e = cache.GetEntry(i);
        ASSERT_TRUE(e) << i;
        EXPECT_FALSE(e->deferred);
    }
    // Sample 0's stored box (to 0.5, 0.5) is widened to enclose its vertices, reaching (1, 1, 0).
    // Sample 2 takes its vertices from sample 0, so it takes sample 0's box too.
    EXPECT_EQ(cache.EntryAt(0).bounds, Box3(Point3(0, 0, 0), Point3(1, 1, 0)));
    EXPECT_EQ(cache.EntryAt(2).bounds, cache.EntryAt(0).bounds);
    // What is held is counted, so releasing it later keeps the total right.
    EXPECT_EQ(cache.LoadedMemory(), cache.EntryAt(0).memSize + cache.EntryAt(1).memSize);
}

// A third record again names sample 1, with 4 vertices. The entry takes the later arrays, and
// loaded memory counts only what the two entries now hold, so the replaced arrays are no longer
// counted.
TEST_F(CacheLoad, ASecondRecordForASampleReplacesTheFirstWithoutLeaking) {
    CacheDesc d = TriangleCache(2, 1, 4);  // version 4: arrays are held from the load on
    cachewriter::SampleDesc again = d.samples[1];
    again.verts = {{7, 0, 0}, {8, 0, 0}, {7, 1, 0}, {9, 9, 9}};
    d.samples.push_back(again);
    ASSERT_NE(LoadBytes(cache, BuildCacheBytes(d)), 0);
    EXPECT_EQ(cache.EntryAt(1).numVerts, 4u);
    EXPECT_EQ(cache.EntryAt(1).Verts()[0].x, 7.0f);
    EXPECT_EQ(cache.LoadedMemory(), cache.EntryAt(0).memSize + cache.EntryAt(1).memSize);
}

TEST_F(CacheLoad, EscCancelsKeepingWhatWasRead) {
    std::vector<unsigned char> bytes = BuildCacheBytes(TriangleCache(6));
    host().PressEscAfter(5);  // HEAD and three FRAM chunks are read, ESC comes before the fourth
    EXPECT_NE(LoadBytes(cache, bytes, L"esc.hmf"), 0);
    EXPECT_EQ(cache.EntryCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cache.EntryAt(i).valid, i < 3 ? 1 : 0) << i;
    // The listener text compared here is the exact text the loader emits on a cancelled load.
    EXPECT_EQ(host().ListenerText(), L"Quillstream: Saving file " +
                                         qs_test::ScratchPath(L"esc.hmf") +
                                         L" cancelled by user action.\n");
    EXPECT_TRUE(host().PromptStack().empty());
#ifndef QS_REAL_WINDOWS
    // The key's state is drained once (the system's own function is not counted).
    EXPECT_EQ(host().AsyncKeyQueries(), 1);
#endif
}

// The HEAD declares 1 entry but 3 records arrive, so the raw percentage passes 100. Each update
// after the HEAD is held at 90. The prompt is pushed at 0% and popped at the end, leaving the
// stack empty.
TEST_F(CacheLoad, PromptsCountUpAndNeverPassNinetyPercent) {
    CacheDesc d = TriangleCache(3);
    d.endFrame = 0;  // 1 entry from the HEAD, 3 records: 300% of the range
    ASSERT_NE(LoadBytes(cache, BuildCacheBytes(d)), 0);
    const auto& events = host().PromptEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().op, hostcore::PromptOp::Push);
    EXPECT_EQ(events.front().text, L"Quillstream - Loading: 0% [Hit ESC to Cancel]");
    EXPECT_EQ(events.back().op, hostcore::PromptOp::Pop);
    std::vector<std::wstring> shown;
    for (const auto& e : events)
        if (e.op == hostcore::PromptOp::Replace)
            shown.push_back(e.text);
    std::vector<std::wstring> expected = {
        L"Quillstream - Loading: 0% [Hit ESC to Cancel]",   // after the HEAD
        L"Quillstream - Loading: 90% [Hit ESC to Cancel]",  // 1000% held at 90
        L"Quillstream - Loading: 90% [Hit ESC to Cancel]",
        L"Quillstream - Loading: 90% [Hit ESC to Cancel]",
    };
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(host().PromptStack().empty());
}

TEST_F(CacheLoad, FrameRateMismatchWarnsAndKeepsOrTakesTheSceneRate) {
    CacheDesc d = TriangleCache(2);
    d.fps = 24;
    std::vector<unsigned char> bytes = BuildCacheBytes(d);
    std::wstring path = qs_test::ScratchPath(L"r.hmf");
    ASSERT_TRUE(cachewriter::WriteCacheFile(d, path));

    // With 1 the cache keeps the file's 24 fps (4800 / 24 = 200 ticks a frame) and warns that
    // frame boundaries differ. With 0 it takes the scene's 30 fps (160 ticks) and warns about
    // timing instead.
    ASSERT_NE(qs_test::LoadPath(cache, path, 1), 0);
    EXPECT_EQ(cache.Fps(), 24);
    EXPECT_EQ(cache.TicksPerFrame(), 200);
    EXPECT_EQ(host().ListenerText(),
              L"Quillstream Warning: Cache Frame Rate (24) does not match file setting (30).  "
              L"Frame boundaries will not match.\n");

    host().ClearOutputs();
    ASSERT_NE(qs_test::LoadPath(cache, path, 0), 0);
    EXPECT_EQ(cache.Fps(), 30);
    EXPECT_EQ(cache.TicksPerFrame(), 160);
    EXPECT_EQ(host().ListenerText(),
              L"Quillstream Warning: Cache Frame Rate (24) does not match file setting (30).  "
              L"Animation timing will not match.\n");
}

// A load tells only the observer it was given, which also hears the cache's later reads.
TEST_F(CacheLoad, TheLoadsObserverHearsItsProgressItsCancelAndTheLaterReads) {
    // Records every observer call in order. CancelRequested answers true on its (cancelAfter +
    // 1)th call and false before and after that. The default −1 never cancels.
    struct Recorder final : ReadObserver {
        std::vector<std::wstring> events;
        int cancelAfter = -1;  // progress reports before the cancel; -1: never
        void LoadStarted() override { events.push_back(L"start"); }
        void LoadProgress(int tenths) override {
            events.push_back(L"progress " + std::to_wstring(tenths));
        }
        void LoadEnded() override { events.push_back(L"end"); }
        bool CancelRequested() override { return cancelAfter >= 0 && cancelAfter-- == 0; }
        void Warn(const std::wstring& text) override { events.push_back(text); }
        void LogError(const std::wstring& title, const std::wstring& text) override {
            events.push_back(title + L": " + text);
        }
    };
    CacheDesc d = TriangleCache(4);
    d.fps = 24;
    const std::wstring path = qs_test::ScratchPath(L"seen.hmf");
    ASSERT_TRUE(cachewriter::WriteCacheFile(d, path));

    Recorder seen;
    ASSERT_NE(cache.LoadFile(FileSource::Open(path).get(), LoadRequest{path}, seen), 0);
    // Progress after each of the 4 records is records × 10 / 4 tenths, capped at 9: 2, 5, 7, then
    // 10 held at 9. The frame-rate warning comes before the first progress report, right after the
    // HEAD.
    EXPECT_EQ(seen.events, (std::vector<std::wstring>{
                               L"start",
                               L"Quillstream Warning: Cache Frame Rate (24) does not match file "
                               L"setting (30).  Frame boundaries will not match.\n",
                               L"progress 0", L"progress 2", L"progress 5", L"progress 7",
                               L"progress 9", L"end"}));
    // The host heard nothing: the observer is the reader's only voice.
    EXPECT_TRUE(host().ListenerText().empty());
    EXPECT_TRUE(host().PromptEvents().empty());

    // A sample whose file changed since the load is reported to the same observer.
    seen.events.clear();
    // Cutting the file to 200 bytes leaves less than its 470-byte header. Decoding deferred sample
    // 2 then fails with nullptr, and the message goes to the load's observer.
    std::filesystem::resize_file(qs_test::FsPath(path), 200);
    EXPECT_EQ(cache.GetEntry(2), nullptr);
    EXPECT_EQ(seen.events,
              (std::vector<std::wstring>{L"Quillstream: " + path +
                                         L" has changed since it was loaded; Reload reads it "
                                         L"again.\n"}));

    // Cancelled after the HEAD and one record: what was read is kept, and the cancel said.
    ASSERT_TRUE(cachewriter::WriteCacheFile(d, path));
    Recorder cancelling;
    // The first two queries answer false and the third answers true, so the cancel comes after the
    // HEAD and one record. The last event is "end", so the cancel message is the one just before
    // it.
    cancelling.cancelAfter = 2;
    ASSERT_NE(cache.LoadFile(FileSource::Open(path).get(), LoadRequest{path}, cancelling), 0);
    EXPECT_EQ(cache.EntryAt(0).valid, 1);
    EXPECT_EQ(cache.EntryAt(1).valid, 0);
    EXPECT_EQ(cancelling.events.end()[-2],
              L"Quillstream: Saving file " + path + L" cancelled by user action.\n");
}

// An fps of 5000 is clamped to 960 (4800 / 960 = 5 ticks a frame) and 500 steps to 120. Zero for
// either becomes 1.
TEST_F(CacheLoad, HeadValuesAreClamped) {
    ByteBuilder b;
    b.Header(MakeFileHeader(6, 6)).HeadChunk(Head(0, 1, 5000, 500)).EndChunk();
    ASSERT_NE(LoadBytes(cache, b.Data()), 0);
    EXPECT_EQ(cache.Fps(), 960);
    EXPECT_EQ(cache.TicksPerFrame(), 5);
    EXPECT_EQ(cache.Steps(), 120);
    b = ByteBuilder();
    b.Header(MakeFileHeader(6, 6)).HeadChunk(Head(0, 1, 0, 0)).EndChunk();
    ASSERT_NE(LoadBytes(cache, b.Data()), 0);
    EXPECT_EQ(cache.Fps(), 1);
    EXPECT_EQ(cache.Steps(), 1);
}

// Records come in any order and a sample may share from a later one, also from one beyond the
// HEAD's range or in a save whose end was never written: sharing is resolved once the whole
// file is read.
TEST_F(CacheLoad, SharingFromALaterSampleLoads) {
    // Sample 0 takes its vertices from sample 1, whose record comes later. This holds both when
    // the HEAD declares only frame 0 and when the end frame is INT32_MAX, in versions 4 and 6.
    for (std::uint16_t version : {4, 6}) {
        for (std::int32_t end : {0, 2147483647}) {
            SCOPED_TRACE(testing::Message() << "version " << version << ", end " << end);
            CacheDesc d = TriangleCache(2, 1, version);
            d.endFrame = end;
            d.samples[0].vertIndex = 1;
            ASSERT_NE(LoadBytes(cache, BuildCacheBytes(d)), 0);
            ASSERT_EQ(cache.EntryCount(), 2);
            const CacheEntry* e = cache.GetEntry(0);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->vertIndex, 1);
            ASSERT_TRUE(cache.GetEntry(1));
            EXPECT_EQ(cache.GetEntry(1)->Verts()[0].x, qs_test::TriangleX(1));
            // Version 4 boxes of shared vertices are the box of the sample that holds them.
            if (version == 4) {
                EXPECT_EQ(cache.EntryAt(0).bounds.pmin.x, cache.EntryAt(1).bounds.pmin.x);
            }
        }
    }
}

// A set's table comes from its HEAD: any length a real scene uses loads, a range no set could
// have is refused with a message, never silently.
TEST_F(CacheLoad, MultiFileSetsOfRealLengthsLoadAndAbsurdOnesAreRefusedAloud) {
    // Frames 0 to 9999 with 120 steps make 10000 × 120 = 1200000 entries. Frame paths are derived
    // from the loaded name, so the last entry's file ends in long9999.hmf. Its time is index ×
    // 4800 / (30 × 120).
    ByteBuilder b;
    b.Header(MakeFileHeader(6, 6))
        .HeadChunk(Head(0, 9999, 30, 120, hmf::kFlagMultiFile))
        .EndChunk();
    ASSERT_NE(LoadBytes(cache, b.Data(), L"long0000.hmf"), 0);
    EXPECT_EQ(cache.EntryCount(), 1200000);
    EXPECT_TRUE(cache.FramePath(1199999).ends_with(L"long9999.hmf"));
    EXPECT_EQ(cache.EntryAt(1199999).time, std::int64_t{1199999} * 4800 / 3600);

    // 100000 frames of 120 samples is refused with HeadRangeTooLarge and a listener message, not
    // with a silent failure.
    ByteBuilder absurd;
    absurd.Header(MakeFileHeader(6, 6))
        .HeadChunk(Head(0, 99999, 30, 120, hmf::kFlagMultiFile))
        .EndChunk();
    host().ClearOutputs();
    EXPECT_EQ(LoadBytes(cache, absurd.Data(), L"long0000.hmf"), 0);
    EXPECT_EQ(cache.LastFault(), hmf::ReadFault::HeadRangeTooLarge);
    EXPECT_EQ(host().ListenerText(),
              L"Quillstream: " + qs_test::ScratchPath(L"long0000.hmf") +
                  L" names 100000 frames of 120 samples, more than any multi-file set holds.\n");
}

// 3 frames with 2 steps give 6 entries. Entry i lives in the file of frame i / 2, built from the
// base name without its digits. Every entry is valid and deferred, 80 ticks apart.
TEST_F(CacheLoad, MultiFileHeadNamesOneFilePerFrame) {
    ByteBuilder b;
    b.Header(MakeFileHeader(6, 6)).HeadChunk(Head(0, 2, 30, 2, hmf::kFlagMultiFile)).EndChunk();
    ASSERT_NE(LoadBytes(cache, b.Data(), L"shot0000.hmf"), 0);
    EXPECT_EQ(cache.IsMultiFile(), 1);
    ASSERT_EQ(cache.EntryCount(), 6);
    std::wstring base = qs_test::ScratchPath(L"shot");
    for (int i = 0; i < 6; ++i) {
        const CacheEntry& e = cache.EntryAt(i);
        EXPECT_EQ(cache.FramePath(i), FrameFilePath(base, i / 2));
        EXPECT_TRUE(e.valid && e.deferred);
        EXPECT_EQ(e.time, 80 * i);
    }
}

// An end frame of INT32_MAX would ask for a huge table, so the 3 records size it instead. The
// start still comes from the HEAD: 100 × 160 = 16000, then 160 a frame. A start of INT32_MIN with
// end INT32_MAX still yields 3 entries.
TEST_F(CacheLoad, AbsurdRangeIsSizedByTheRecords) {
    CacheDesc d = TriangleCache(3);
    d.endFrame = 2147483647;
    ASSERT_NE(LoadBytes(cache, BuildCacheBytes(d)), 0);
    EXPECT_EQ(cache.EntryCount(), 3);
    EXPECT_TRUE(cache.HasSampleRange());
    EXPECT_TRUE(cache.GetEntry(2));
    // The records size the table, but the range still starts at the HEAD's first frame.
    d.startFrame = 100;
    ASSERT_NE(LoadBytes(cache, BuildCacheBytes(d)), 0);
    EXPECT_EQ(*cache.SampleTimes(), (std::vector<TimeValue>{16000, 16160, 16320}));
    d.startFrame = -2147483647 - 1;  // the widest range there is, both ends far out
    ASSERT_NE(LoadBytes(cache, BuildCacheBytes(d)), 0);
    EXPECT_EQ(cache.EntryCount(), 3);
}

// Files a writer never produces: each is refused without touching anything outside the table.
TEST_F(CacheLoad, CorruptFilesAreRefused) {
    // Each case starts from a header and a HEAD for frames 0 to 3. The with lambda copies sample
    // 0's record and changes one field, while the block stays the triangle's 104 bytes unless a
    // case cuts it.
    auto head = [] {
        ByteBuilder b;
        b.Header(MakeFileHeader(6, 6)).HeadChunk(Head(0, 3));
        return b;
    };
    CacheDesc tri = TriangleCache(1);
    hmf::SampleRecord rec = MakeRecord(tri, tri.samples[0]);
    std::vector<unsigned char> block = MakeBlock(tri, tri.samples[0]);
    auto with = [&](auto change) {
        hmf::SampleRecord r = rec;
        change(r);
        return r;
    };

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"wrong marker", head().ChunkHeader(hmf::kTagEnd, 65534).Take()});
    cases.push_back({"unknown tag", head().ChunkHeader(hmf::MakeTag("BODY")).Take()});
    cases.push_back({"no END_", head().FramChunk(rec, block).Take()});
    cases.push_back(
        {"short HEAD",
         ByteBuilder().Header(MakeFileHeader(6, 6)).ChunkHeader(hmf::kTagHead).Zeros(8).Take()});
    cases.push_back({"FRAM before HEAD", ByteBuilder()
                                             .Header(MakeFileHeader(6, 6))
                                             .FramChunk(rec, block)
                                             .HeadChunk(Head(0, 3))
                                             .EndChunk()
                                             .Take()});
    cases.push_back(
        {"negative index",
         head().FramChunk(with([](auto& r) { r.index = -2; }), block).EndChunk().Take()});
    cases.push_back(
        {"index far past the file",
         head().FramChunk(with([](auto& r) { r.index = 100000; }), block).EndChunk().Take()});
    cases.push_back({"block past the end", head()
                                               .FramChunk(with([](auto& r) { r.numVerts = 1000; }))
                                               .Bytes(block)
                                               .EndChunk()
                                               .Take()});
    cases.push_back(
        {"block of 2^31 bytes",
         head().FramChunk(with([](auto& r) { r.numVerts = 0x0AAAAAAB; })).EndChunk().Take()});
    cases.push_back(
        {"layout differs from block length",
         head().FramChunk(with([](auto& r) { r.tvFaceIndex = 5; }), block).EndChunk().Take()});
    cases.push_back(
        {"sharing names no sample",
         head().FramChunk(with([](auto& r) { r.vertIndex = 9; }), block).EndChunk().Take()});
    cases.push_back(
        {"sharing index below -1",
         head().FramChunk(with([](auto& r) { r.faceIndex = -7; }), block).EndChunk().Take()});
    // The block drops its last 36 bytes. Sample 0 then names itself as the source of its 3
    // vertices.
    cases.push_back({"sharing with itself",
                     head()
                         .FramChunk(with([](auto& r) {
                                        r.vertIndex = 0;
                                        r.numVerts = 3;
                                    }),
                                    std::vector<unsigned char>(block.begin(), block.end() - 36))
                         .EndChunk()
                         .Take()});
    // Sample 1 takes its vertices from sample 2, which has no record in the file.
    cases.push_back({"sharing with an empty sample",
                     head()
                         .FramChunk(with([](auto& r) {
                                        r.index = 1;
                                        r.vertIndex = 2;
                                    }),
                                    std::vector<unsigned char>(block.begin(), block.end() - 36))
                         .EndChunk()
                         .Take()});

    // Every case fails, and none of them leaves a progress prompt on the stack.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadBytes(cache, c.bytes), 0);
        EXPECT_TRUE(host().PromptStack().empty());
    }

    // Chains: 2 takes its vertices from 1, which takes them from 0.
    CacheDesc chain = TriangleCache(3);
    chain.samples[1].vertIndex = 0;
    chain.samples[2].vertIndex = 1;
    chain.samples[2].overrides.numVerts = 3;
    EXPECT_EQ(LoadBytes(cache, BuildCacheBytes(chain)), 0);
}

// A set's HEAD with a name too short for frame digits (a.hmf) is refused. ab0000.hmf, with digits
// before the extension, loads.
TEST_F(CacheLoad, MultiFilePathTooShortIsRefused) {
    ByteBuilder b;
    b.Header(MakeFileHeader(6, 6)).HeadChunk(Head(0, 2, 30, 1, hmf::kFlagMultiFile)).EndChunk();
    std::vector<unsigned char> bytes = b.Take();
    MemorySource source(bytes);
    EXPECT_EQ(cache.LoadFile(&source, LoadRequest{L"a.hmf"}, qs_test::HostReads()), 0);
    MemorySource again(bytes);
    EXPECT_NE(cache.LoadFile(&again, LoadRequest{L"ab0000.hmf"}, qs_test::HostReads()), 0);
}

// Clear drops the table, the sample times, the read handle and the loaded memory, but keeps the
// file path. Steps return to 1.
TEST_F(CacheLoad, ClearKeepsIdentityAndDropsSamples) {
    ASSERT_NE(LoadBytes(cache, BuildCacheBytes(TriangleCache(3))), 0);
    ASSERT_TRUE(cache.GetEntry(1));
    cache.Clear();
    EXPECT_EQ(cache.EntryCount(), 0);
    EXPECT_EQ(cache.EntryCount(), 0);
    EXPECT_FALSE(cache.HasSampleRange());
    EXPECT_FALSE(cache.HasReadHandle());
    EXPECT_EQ(cache.LoadedMemory(), 0u);
    EXPECT_FALSE(cache.FilePath().empty());
    EXPECT_EQ(cache.Steps(), 1);
}
