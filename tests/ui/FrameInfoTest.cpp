// The current-frame text and the memory text, through the registry and from a bare cache.
#include <gtest/gtest.h>

#include "cachefile/ByteSource.h"
#include "cachewriter/CacheWriter.h"
#include "evaluation/TimeMapping.h"
#include "registry/CacheRegistry.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestObject.h"
#include "tests/support/TestRegistry.h"
#include "ui/FrameInfo.h"

namespace {

class FrameInfo : public qs_test::RegistryTest {
protected:
    void SetUp() override { RegistryTest::SetUp(); }

    // Registers the object and loads a cache of 10 triangles for it.
    CacheHolder& Loaded() {
        registry().Register(&obj.link);
        std::wstring path = qs_test::ScratchPath(L"info.hmf");
        EXPECT_TRUE(cachewriter::WriteCacheFile(qs_test::TriangleCache(10), path));
        std::unique_ptr<FileSource> file = FileSource::Open(path);
        EXPECT_EQ(registry().LoadShared(file.get(), SharedLoad{{}, {path}}, &obj.link), 1);
        return *registry().GetCache(&obj.link);
    }
    FrameInfoTexts At(TimeValue t) { return BuildFrameInfoTexts(registry(), obj, t); }

    qs_test::TestObject obj;
};

}  // namespace

TEST_F(FrameInfo, AnObjectWithoutCacheShowsCacheEmpty) {
    FrameInfoTexts texts = At(0);
    EXPECT_EQ(texts.frameText, L" Cache Empty\n");
    EXPECT_EQ(texts.memoryText, L"");
}

TEST_F(FrameInfo, AnEmptyCacheHasNoEntry) {
    registry().Register(&obj.link);
    FrameInfoTexts texts = At(480);
    EXPECT_EQ(texts.frameText, L" Frame: 3\n No Cache Entry\n");
    EXPECT_EQ(texts.memoryText, L" 0.0KB / 0.0KB");
}

TEST_F(FrameInfo, ShowsTheSampleWithItsSharing) {
    Loaded();
    EXPECT_EQ(At(0).frameText,
              L" Frame: 0\n Index: 0\n Vert Index: 0\n Face Index: 0\n TVertIndex: 0\n"
              L" Verts: 3\n Faces: 1\n TVerts: 3\n Frame Size: 0.1 KB\n");
    // Sample 3 has its own vertices and borrows faces and texture vertices from sample 0.
    EXPECT_EQ(At(480).frameText,
              L" Frame: 3\n Index: 3\n Vert Index: 3\n Face Index: 0\n TVertIndex: 0\n"
              L" Verts: 3\n Faces: 1\n TVerts: 3\n Frame Size: 0.0 KB\n");
}

TEST_F(FrameInfo, FrameCountsSceneTimeAndIndexFollowsTheMapping) {
    CacheHolder& cache = Loaded();
    obj.block->SetValue(pb_frameOffset, 0, 10);
    EXPECT_EQ(At(1600 + 320).frameText.substr(0, 25), L" Frame: 12\n Index: 2\n Ver");
    EXPECT_EQ(At(1600 * 2 + 160).frameText, L" Frame: 21\n No Cache Entry\n");
    obj.link.outType = kRangeHold;
    EXPECT_EQ(At(1600 * 2 + 160).frameText.substr(0, 25), L" Frame: 21\n Index: 9\n Ver");
    cache.EntryAt(9).valid = 0;
    EXPECT_EQ(At(1600 * 2 + 160).frameText, L" Frame: 21\n Invalid Entry\n");
}

TEST_F(FrameInfo, SizesChooseTheirUnits) {
    CacheHolder& cache = Loaded();
    CacheLink link;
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
        std::wstring text = BuildFrameText(&cache, link, 0, 0);
        EXPECT_TRUE(text.ends_with(std::wstring(L"Frame Size: ") + tail)) << bytes;
    }

    EXPECT_EQ(MemoryText(512, 3 * 1024 * 1024, false), L" 0.5KB / 3.0MB");
    EXPECT_EQ(MemoryText(2048ull * 1024, 1023 * 1024, false), L" 2.0MB / 1023.0KB");
    EXPECT_EQ(MemoryText(2048ull * 1024, 1023 * 1024, true), L" 2.0MB");
}
