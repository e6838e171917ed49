// The cache operations on a loaded cache: the statistics text, the listener dumps, fill (whole
// cache, frame ranges, subframes, progress rows, ESC) and flush (whole, ranges, subframes,
// memory accounting), with the numbers a script may pass.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "cachewriter/CacheWriter.h"
#include "host/Cursor.h"
#include "host/FormatText.h"
#include "host/core/Host.h"
#include "plugin/HostReadObserver.h"
#include "registry/CacheRegistry.h"
#include "registry/CacheStats.h"
#include "registry/FillFlush.h"
#include "registry/HolderAccess.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRegistry.h"

using cachewriter::CacheDesc;
using cachewriter::SampleDesc;
using qs_test::TriangleCache;

namespace {

class CacheOps : public qs_test::RegistryTest {
protected:
    void SetUp() override { RegistryTest::SetUp(); }

    // Fills hear ESC as the plug-in's do: through the host.
    HostReadObserver observer_;

    // Writes `desc` and loads it into `cache`; the arrays stay on disk.
    void Load(CacheHolder& cache, const CacheDesc& desc, const std::wstring& name = L"c.hmf") {
        const std::wstring path = qs_test::ScratchPath(name);
        ASSERT_TRUE(cachewriter::WriteCacheFile(desc, path));
        ASSERT_TRUE(qs_test::LoadPath(cache, path));
        host().ClearOutputs();
    }
    // Which entries hold their arrays, as a string of 0 and 1.
    static std::string Held(CacheHolder& cache) {
        std::string s;
        for (int i = 0; i < holder::EntryCount(cache); ++i)
            s += cache.EntryAt(i).Holds() ? '1' : '0';
        return s;
    }
    static std::uint64_t HeldBytes(CacheHolder& cache) {
        std::uint64_t bytes = 0;
        for (int i = 0; i < holder::EntryCount(cache); ++i)
            if (cache.EntryAt(i).Holds())
                bytes += cache.EntryAt(i).memSize;
        return bytes;
    }
    std::vector<std::wstring> Replaced() {
        std::vector<std::wstring> rows;
        for (const hostcore::PromptEvent& e : host().PromptEvents())
            if (e.op == hostcore::PromptOp::Replace)
                rows.push_back(e.text);
        return rows;
    }
};

// A sample of one or two faces and `verts` vertices, texture vertices when asked.
SampleDesc Sample(int index, int faces, int verts, int tverts) {
    SampleDesc s;
    s.index = index;
    for (int f = 0; f < faces; ++f)
        s.faces.push_back({{0, 1, 2}, 1, 0});
    for (int v = 0; v < verts; ++v)
        s.verts.push_back({static_cast<float>(v), 0, 0});
    for (int t = 0; t < tverts; ++t)
        s.tverts.push_back({static_cast<float>(t), 0, 0});
    return s;
}

}  // namespace

// --- statistics ---

TEST_F(CacheOps, StatsCountSharedArraysOnceAtTheEntryThatHoldsThem) {
    // Sample 0 holds the face, texture face and texture vertices (104 bytes); three more hold
    // only their vertices (36 bytes each): 212 bytes.
    CacheHolder cache;
    Load(cache, TriangleCache(4));
    EXPECT_EQ(BuildStatsText(cache, 0),
              L" Frames: 4, Steps: 1\n FPS: 30, Entries: 4\n Verts: 12 (67.9%)\n"
              L" Faces: 1 (9.4%)\n TVerts: 3 (17.0%)\n TFaces: 1 (5.7%)\n"
              L" Cache Size: 0.2 KB\n Instances: 0");
    EXPECT_EQ(holder::TotalMemory(cache), 212u);
}

TEST_F(CacheOps, StatsCountTextureFacesOnlyWhereTheFacesHaveOwnTextureVertices) {
    // Faces of sample 0 without texture vertices; sample 1 has texture vertices but borrows
    // the faces: no texture faces anywhere. Steps and frames show through.
    CacheDesc desc;
    desc.steps = 2;
    desc.endFrame = 0;
    desc.samples = {Sample(0, 1, 3, 0), Sample(1, 0, 3, 4)};
    desc.samples[1].faceIndex = 0;
    CacheHolder cache;
    Load(cache, desc);
    // 20 + 36 for sample 0, 36 + 48 for sample 1: 140 bytes.
    EXPECT_EQ(BuildStatsText(cache, 0),
              L" Frames: 1, Steps: 2\n FPS: 30, Entries: 2\n Verts: 6 (51.4%)\n"
              L" Faces: 1 (14.3%)\n TVerts: 4 (34.3%)\n TFaces: 0 (0.0%)\n"
              L" Cache Size: 0.1 KB\n Instances: 0");
}

TEST_F(CacheOps, StatsSizeUnitsAtTheirBoundaries) {
    // Two faces and 87,378 vertices: exactly 1024 x 1024 bytes.
    CacheDesc desc;
    desc.samples = {Sample(0, 2, 87378, 0)};
    CacheHolder cache;
    Load(cache, desc);
    EXPECT_EQ(BuildStatsText(cache, 0),
              L" Frames: 1, Steps: 1\n FPS: 30, Entries: 1\n Verts: 87378 (100.0%)\n"
              L" Faces: 2 (0.0%)\n TVerts: 0 (0.0%)\n TFaces: 0 (0.0%)\n"
              L" Cache Size: 1.0 MB\n Instances: 0");
}

TEST_F(CacheOps, StatsCountPastThirtyTwoBits) {
    // Two samples of three billion vertices each: 32-bit counters would show 1705032704.
    CacheHolder cache;
    Load(cache, TriangleCache(2));
    for (int i = 0; i < 2; ++i) {
        CacheEntry& e = cache.EntryAt(i);
        e.numVerts = 3'000'000'000u;
        e.memSize = e.memSize - 36 + 36'000'000'000ull;
    }
    const std::wstring text = BuildStatsText(cache, 0);
    EXPECT_NE(text.find(L" Verts: 6000000000 (100.0%)\n"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L" Cache Size: 67.1 GB\n Instances: 0"), std::wstring::npos) << text;
    EXPECT_EQ(holder::TotalMemory(cache), 72'000'000'068ull);
}

TEST_F(CacheOps, StatsOfEmptyAndMultiFileCaches) {
    CacheHolder empty;
    EXPECT_EQ(BuildStatsText(empty, 0), L"Cache Is Empty");

    // Valid samples that hold no bytes (counts of zero) are as good as none.
    CacheDesc hollow;
    hollow.samples = {Sample(0, 0, 0, 0)};
    CacheHolder nothing;
    Load(nothing, hollow);
    EXPECT_EQ(BuildStatsText(nothing, 0), L"Cache Is Empty");

    // A multi-file set is described from its table alone; its total memory is left alone.
    CacheDesc set = TriangleCache(3, 2);
    set.multiFile = true;
    const std::vector<std::wstring> files =
        cachewriter::WriteFrameFiles(set, qs_test::ScratchPath(L"shot"));
    ASSERT_EQ(files.size(), 3u);
    CacheHolder multi;
    ASSERT_TRUE(qs_test::LoadPath(multi, files[0]));
    holder::SetTotalMemory(multi, 77);
    EXPECT_EQ(BuildStatsText(multi, 0),
              L" Multifile Cache\n Frames: 3, Steps: 2\n Total Entries: 6\n Instances: 0");
    EXPECT_EQ(holder::TotalMemory(multi), 77u);
}

// --- dumps ---

TEST_F(CacheOps, DumpCacheListsInstancesAndEveryEntry) {
    CacheRegistry& reg = registry();
    CacheLink link;
    reg.Register(&link);
    CacheHolder* cache = reg.GetCache(&link);
    Load(*cache, TriangleCache(2));
    EXPECT_EQ(DumpCache(*cache, reg.LinksOf(reg.SlotOf(cache))), 1);
    // A link without an object (and an object no node shows) prints an empty name.
    const std::wstring address =
        FormatText(L"%0X", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&link)));
    EXPECT_EQ(host().ListenerText(), L" Name: " + qs_test::ScratchPath(L"c.hmf") +
                                         L"\n\t** Instance Detail **\n\tInstances: 1\n"
                                         L"\t0 - (" +
                                         address +
                                         L") \n"
                                         L"\t ** Cache Detail **\n\tEntries: 2\n"
                                         L"\tEntry: 0\n"
                                         L"\t\tValid: 1\tTime: 0\tMemSize: 104\n"
                                         L"\t\tVerts: 3\tFaces: 1\tTVerts: 3\n"
                                         L"\t\tVIndex: -1\tFIndex: -1\tTVIndex: -1\n"
                                         L"\tEntry: 1\n"
                                         L"\t\tValid: 1\tTime: 160\tMemSize: 36\n"
                                         L"\t\tVerts: 3\tFaces: 1\tTVerts: 3\n"
                                         L"\t\tVIndex: -1\tFIndex: 0\tTVIndex: 0\n"
                                         L"\n");
}

TEST_F(CacheOps, DumpAllListsEverySlotIncludingEmptyOnes) {
    CacheRegistry& reg = registry();
    CacheLink a, b, c;
    reg.Register(&a);
    reg.Register(&b);
    reg.Register(&c);
    reg.Unregister(&b);  // slot 1 stays, empty
    ASSERT_EQ(reg.CacheSlotCount(), 3);
    host().ClearOutputs();
    EXPECT_EQ(DumpAll(reg), 1);
    auto emptyCache = [](CacheLink& link) {
        return L" Name: <Empty>\n\t** Instance Detail **\n\tInstances: 1\n\t0 - (" +
               FormatText(L"%0X",
                          static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&link))) +
               L") \n\t ** Cache Detail **\n\tEntries: 0\n\n";
    };
    EXPECT_EQ(host().ListenerText(),
              L"Quillstream Version: 180\nNumber of Caches: 3\n"
              L" Cache: 0\n" +
                  emptyCache(a) +
                  L" Cache: 1\n <NULL>\n"
                  L" Cache: 2\n" +
                  emptyCache(c));

    host().ClearOutputs();
    EXPECT_EQ(DumpCacheIndex(reg, 1), 1);
    EXPECT_EQ(host().ListenerText(), L" Cache: 1\n <NULL>\n");

    host().ClearOutputs();
    std::int32_t hint = -1;
    EXPECT_EQ(Dump(reg, &c, hint), 1);
    EXPECT_EQ(host().ListenerText(), L" Cache: 2\n" + emptyCache(c));

    host().ClearOutputs();
    CacheLink stranger;
    hint = -1;
    EXPECT_EQ(Dump(reg, &stranger, hint), 0);
    EXPECT_EQ(host().ListenerText(), L"Quillstream - Internal Error\n");
    reg.Unregister(&a);
    reg.Unregister(&c);
}

// --- fill ---

TEST_F(CacheOps, FillAllReadsWholeFramesOrEverySample) {
    CacheHolder cache;
    Load(cache, TriangleCache(3, 3));
    FillAll(cache, 0, observer_);
    EXPECT_EQ(Held(cache), "100100100");
    EXPECT_EQ(holder::LoadedMemory(cache), HeldBytes(cache));
    FillAll(cache, 1, observer_);
    EXPECT_EQ(Held(cache), "111111111");
    EXPECT_EQ(holder::LoadedMemory(cache), 104u + 8 * 36u);
    // The wait cursor was shown and put back, the prompt pushed and popped.
    EXPECT_EQ(host().Cursor(), LoadStandardCursor(StandardCursor::Arrow));
    EXPECT_EQ(host().CursorChanges(), 4);
    EXPECT_TRUE(host().PromptStack().empty());
#ifndef QS_REAL_WINDOWS
    // The key's state is drained once a fill (the system's own function is not counted).
    EXPECT_EQ(host().AsyncKeyQueries(), 2);
#endif
}

TEST_F(CacheOps, FillProgressChangesRowOnlyAtEachTenth) {
    CacheHolder cache;
    Load(cache, TriangleCache(100));
    FillAll(cache, 0, observer_);
    const std::vector<hostcore::PromptEvent>& events = host().PromptEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().op, hostcore::PromptOp::Push);
    EXPECT_EQ(events.front().text, L"Quillstream - Loading: 0% [Hit ESC to Cancel]");
    EXPECT_EQ(events.back().op, hostcore::PromptOp::Pop);
    const std::vector<std::wstring> rows = Replaced();
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], L"Quillstream - Loading: 10% [Hit ESC to Cancel]");
    EXPECT_EQ(rows[6], L"Quillstream - Loading: 70% [Hit ESC to Cancel]");
    EXPECT_EQ(rows[8], L"Quillstream - Loading: 90% [Hit ESC to Cancel]");
}

TEST_F(CacheOps, EscStopsAFillAndKeepsWhatWasRead) {
    CacheHolder cache;
    Load(cache, TriangleCache(10));
    host().PressEscAfter(4);
    FillAll(cache, 0, observer_);
    EXPECT_EQ(Held(cache), "1111000000");
    EXPECT_EQ(holder::LoadedMemory(cache), 104u + 3 * 36u);
    EXPECT_TRUE(host().PromptStack().empty());
    EXPECT_EQ(host().Cursor(), LoadStandardCursor(StandardCursor::Arrow));

    host().PressEscAfter(2);
    FillRange(cache, 1, 6, 9, observer_);
    EXPECT_EQ(Held(cache), "1111001100");
    EXPECT_TRUE(host().PromptStack().empty());
}

TEST_F(CacheOps, FillRangeReadsTheFramesGiven) {
    struct Case {
        int include, start, end;
        const char* held;
    } cases[] = {
        {0, 1, 3, "0010101000"},        // whole frames 1 to 3 (steps 2)
        {1, 1, 3, "0011111000"},        // the end frame's subframe is not read
        {1, 3, 1, "0011111000"},        // either order
        {0, 2, 2, "0000100000"},        // one frame: its first sample
        {1, 3, INT_MAX, "0000001110"},  // clamped to the last frame, not the entry count
        {0, -1, 3, "0000000000"},       // a negative frame reads nothing
        {1, INT_MIN, INT_MAX, "0000000000"},
        {1, 5, 9, "0000000000"},  // past the cache
        {1, INT_MAX, INT_MAX, "0000000000"},
    };
    for (const Case& c : cases) {
        CacheHolder cache;
        Load(cache, TriangleCache(5, 2));
        FillRange(cache, c.include, c.start, c.end, observer_);
        EXPECT_EQ(Held(cache), c.held) << c.start << ".." << c.end;
        EXPECT_EQ(holder::LoadedMemory(cache), HeldBytes(cache));
        EXPECT_TRUE(host().PromptStack().empty());
    }
    // One frame: the prompt stays at its first row.
    CacheHolder cache;
    Load(cache, TriangleCache(5, 2));
    FillRange(cache, 0, 3, 3, observer_);
    EXPECT_TRUE(Replaced().empty());
}

// --- flush ---

TEST_F(CacheOps, FlushReleasesWhatItIsAskedToAndCountsOnlyWhatWasHeld) {
    struct Case {
        const char* name;
        void (*flush)(CacheHolder&);
        const char* held;
    } cases[] = {
        {"all", [](CacheHolder& c) { FlushAll(c); }, "0000000000"},
        {"range 2..4", [](CacheHolder& c) { FlushRange(c, 2, 4); }, "0000111111"},
        {"range 4..2", [](CacheHolder& c) { FlushRange(c, 4, 2); }, "0000111111"},
        {"range 1..1", [](CacheHolder& c) { FlushRange(c, 1, 1); }, "0011000000"},
        {"range 0..huge", [](CacheHolder& c) { FlushRange(c, 0, INT_MAX); }, "1111111111"},
        {"range huge", [](CacheHolder& c) { FlushRange(c, INT_MAX, INT_MAX); }, "0000000000"},
        {"range negative", [](CacheHolder& c) { FlushRange(c, -1, 3); }, "1111111111"},
        {"range min..max", [](CacheHolder& c) { FlushRange(c, INT_MIN, INT_MAX); }, "1111111111"},
        {"subframes", [](CacheHolder& c) { FlushSubframes(c); }, "1010101010"},
    };
    for (const Case& c : cases) {
        CacheHolder cache;
        Load(cache, TriangleCache(5, 2));
        FillAll(cache, 1, observer_);
        c.flush(cache);
        EXPECT_EQ(Held(cache), c.held) << c.name;
        EXPECT_EQ(holder::LoadedMemory(cache), HeldBytes(cache)) << c.name;
    }
}

TEST_F(CacheOps, FlushingUndecodedEntriesLeavesLoadedMemoryAlone) {
    CacheHolder cache;
    Load(cache, TriangleCache(6));
    FillRange(cache, 0, 2, 3, observer_);
    const std::uint64_t held = holder::LoadedMemory(cache);
    ASSERT_EQ(held, 72u);
    FlushRange(cache, 2, 3);  // releases only entries that were never read
    EXPECT_EQ(holder::LoadedMemory(cache), held);
    FlushAll(cache);
    FlushAll(cache);  // twice: the second finds nothing held
    EXPECT_EQ(holder::LoadedMemory(cache), 0u);

    // One sample per frame: no subframes to flush.
    FillAll(cache, 1, observer_);
    FlushSubframes(cache);
    EXPECT_EQ(Held(cache), "111111");
    EXPECT_EQ(holder::LoadedMemory(cache), 104u + 5 * 36u);
}

TEST_F(CacheOps, OperationsOnAnEmptyCacheDoNothing) {
    CacheHolder cache;
    FillAll(cache, 1, observer_);
    FillRange(cache, 1, 0, 10, observer_);
    FlushAll(cache);
    FlushRange(cache, 0, 10);
    FlushSubframes(cache);
    EXPECT_EQ(holder::LoadedMemory(cache), 0u);
    EXPECT_TRUE(host().PromptStack().empty());
    EXPECT_EQ(host().Cursor(), LoadStandardCursor(StandardCursor::Arrow));
}
