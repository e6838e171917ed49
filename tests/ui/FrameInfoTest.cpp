// The current-frame text and the memory text: from a cache and the entry a time plays, and on
// the open rollouts as the object maps a time or as a build reports what it played.
#include <gtest/gtest.h>

#include <memory>

#include "evaluation/TimeMapping.h"
#include "tests/ui/RolloutFixture.h"
#include "ui/FrameInfo.h"

namespace {

class FrameInfo : public qs_test::RolloutTest {
protected:
    void SetUp() override {
        RolloutTest::SetUp();
        object = std::make_unique<qs_test::TestObject>();
    }
    void TearDown() override {
        object.reset();
        RolloutTest::TearDown();
    }

    // Loads a cache of 10 triangles (sample 3 has its own vertices and borrows faces and
    // texture vertices from sample 0).
    CacheHolder& Loaded() {
        EXPECT_EQ(LoadInto(*object, WriteCache(L"info.hmf", 10)), 1);
        return *object->Cache();
    }
    static std::wstring FrameText() { return Text(IDD_STATISTICS, IDC_FRAME_TEXT); }
    // The frame and index lines of the frame text.
    static std::wstring Played() { return FrameText().substr(0, 20); }

    std::unique_ptr<qs_test::TestObject> object;
};

}  // namespace

TEST_F(FrameInfo, TextsOfTheEntryATimePlays) {
    qs_test::TestObject& o = *object;
    EXPECT_EQ(BuildFrameInfoTexts(nullptr, 0, -1).frameText, L" Cache Empty\n");
    EXPECT_EQ(BuildFrameInfoTexts(nullptr, 0, -1).memoryText, L"");
    EXPECT_EQ(BuildFrameInfoTexts(o.Cache(), 480, -1).frameText, L" Frame: 3\n No Cache Entry\n");
    EXPECT_EQ(BuildFrameInfoTexts(o.Cache(), 480, -1).memoryText, L" 0.0KB / 0.0KB");

    CacheHolder& cache = Loaded();
    EXPECT_EQ(BuildFrameText(&cache, 0, 0),
              L" Frame: 0\n Index: 0\n Vert Index: 0\n Face Index: 0\n TVertIndex: 0\n"
              L" Verts: 3\n Faces: 1\n TVerts: 3\n Frame Size: 0.1 KB\n");
    EXPECT_EQ(BuildFrameText(&cache, 480, 3),
              L" Frame: 3\n Index: 3\n Vert Index: 3\n Face Index: 0\n TVertIndex: 0\n"
              L" Verts: 3\n Faces: 1\n TVerts: 3\n Frame Size: 0.0 KB\n");
    EXPECT_EQ(BuildFrameText(&cache, 480, 10), L" Frame: 3\n No Cache Entry\n");
    cache.EntryAt(9).valid = 0;
    EXPECT_EQ(BuildFrameText(&cache, 480, 9), L" Frame: 3\n Invalid Entry\n");
}

// The frame counts scene time; the index follows the object's time mapping and its in and
// out types.
TEST_F(FrameInfo, TheObjectMapsTheTimeItShows) {
    qs_test::TestObject& o = *object;
    Loaded();
    qs_test::Editing editing(o);
    o.Set(pb_frameOffset, 10);
    o.object->UpdateFrameInfo(1600 + 320);
    EXPECT_EQ(FrameText().substr(0, 21), L" Frame: 12\n Index: 2\n");
    o.object->UpdateFrameInfo(1600 * 2 + 160);
    EXPECT_EQ(FrameText(), L" Frame: 21\n No Cache Entry\n");
    o.Set(pb_outType, kRangeHold);
    o.object->UpdateFrameInfo(1600 * 2 + 160);
    EXPECT_EQ(FrameText().substr(0, 21), L" Frame: 21\n Index: 9\n");
}

// A build hands what it played to the texts; a viewport showing every n-th tick names the
// entry of the time itself, as the time mapping does.
TEST_F(FrameInfo, ABuildShowsWhatItPlayed) {
    qs_test::TestObject& o = *object;
    Loaded();
    qs_test::Editing editing(o);
    ASSERT_EQ(o.Build(480), 1);
    EXPECT_EQ(Played(), L" Frame: 3\n Index: 3\n");
    o.Set(pb_showEveryNFrames, 320);
    ASSERT_EQ(o.Build(800), 1);  // shows sample 4, the block from 640
    EXPECT_EQ(Played(), L" Frame: 5\n Index: 5\n");
    // Outside the cache the viewport shows nothing and the texts stay.
    EXPECT_EQ(o.Build(4800), 0);
    EXPECT_EQ(Played(), L" Frame: 5\n Index: 5\n");
}

TEST_F(FrameInfo, SizesChooseTheirUnits) {
    CacheHolder& cache = Loaded();
    CacheEntry& e = cache.EntryAt(0);
    const std::pair<std::uint64_t, const wchar_t*> frameSizes[] = {
        {0, L"0.0 KB\n"},
        {1536, L"1.5 KB\n"},
        {1024 * 1024 - 1024, L"1023.0 KB\n"},
        {1024 * 1024, L"1.0 MB\n"},
        {5ull * 1024 * 1024 * 1024, L"5120.0 MB\n"},
    };
    for (auto [bytes, tail] : frameSizes) {
        e.memSize = bytes;
        std::wstring text = BuildFrameText(&cache, 0, 0);
        EXPECT_TRUE(text.ends_with(std::wstring(L"Frame Size: ") + tail)) << bytes;
    }

    EXPECT_EQ(MemoryText(512, 3 * 1024 * 1024, false), L" 0.5KB / 3.0MB");
    EXPECT_EQ(MemoryText(2048ull * 1024, 1023 * 1024, false), L" 2.0MB / 1023.0KB");
    EXPECT_EQ(MemoryText(2048ull * 1024, 1023 * 1024, true), L" 2.0MB");
}
