// Sharing caches between objects: registration, lookup through stale hints, slot reuse and
// shrinking, the three shared-load modes, the scene-loaded notifications and teardown.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "cachefile/ByteSource.h"
#include "cachewriter/CacheWriter.h"
#include "cachewriter/WideFile.h"
#include "host/Notify.h"
#include "host/core/Host.h"
#include "registry/CacheRegistry.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRegistry.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define QS_HAVE_LSAN 1
#endif

using cachewriter::CacheDesc;
using cachewriter::WriteCacheFile;
using qs_test::TriangleCache;

namespace {

class Registry : public qs_test::RegistryTest {
protected:
    void SetUp() override { RegistryTest::SetUp(); }

    CacheRegistry& reg() { return registry(); }

    // The request of the shared load as the file loading code makes it: separate before
    // reload before join.
    static SharedLoad Req(const std::wstring& path, int reload, int separate) {
        const SharedLoad::Mode mode = separate ? SharedLoad::Mode::Separate
                                      : reload ? SharedLoad::Mode::Reload
                                               : SharedLoad::Mode::Join;
        return SharedLoad{mode, {path}};
    }
    // The objects that use `cache`, in the order they joined it, and their number.
    std::vector<CacheLink*> UsersOf(const CacheHolder* cache) {
        return reg().LinksOf(reg().SlotOf(cache));
    }
    int Users(const CacheHolder* cache) { return static_cast<int>(UsersOf(cache).size()); }

    // A scratch cache file of `frames` triangles whose artist text is `artist`.
    std::wstring WriteCache(const std::wstring& name, int frames, const char* artist = "") {
        CacheDesc desc = TriangleCache(frames);
        desc.info.artist = artist;
        std::wstring path = qs_test::ScratchPath(name);
        EXPECT_TRUE(WriteCacheFile(desc, path));
        return path;
    }
    // A shared load of `path` as the file loading code runs it.
    int Load(CacheLink& link, const std::wstring& path, int reload = 0, int separate = 0,
             hmf::InfoBlock* info = nullptr) {
        std::unique_ptr<FileSource> file = FileSource::Open(path);
        return reg().LoadShared(file.get(), Req(path, reload, separate), &link, info);
    }
    int SlotOf(CacheLink& link) {
        std::int32_t hint = -1;
        LinkRecord* r = reg().FindLink(&link, hint);
        return r ? r->cacheIndex : -2;
    }
    std::vector<bool> Occupancy() {
        std::vector<bool> slots;
        for (int i = 0; i < reg().CacheSlotCount(); ++i)
            slots.push_back(reg().CacheAt(i));
        return slots;
    }
};

using Slots = std::vector<bool>;

std::string ArtistOf(const hmf::InfoBlock& info) {
    const char* p = reinterpret_cast<const char*>(info.data()) + hmf::kInfoArtistOffset;
    return std::string(p, strnlen(p, hmf::kInfoShortTextSize));
}

}  // namespace

TEST_F(Registry, EachObjectStartsWithAPrivateEmptyCache) {
    CacheLink a, b;
    reg().Register(&a);
    reg().Register(&b);
    CacheHolder* ca = reg().GetCache(&a);
    CacheHolder* cb = reg().GetCache(&b);
    ASSERT_TRUE(ca && cb);
    EXPECT_NE(ca, cb);
    EXPECT_EQ(ca->EntryCount(), 0);
    EXPECT_TRUE(ca->FilePath().empty());
    ASSERT_EQ(Users(ca), 1);
    EXPECT_EQ(UsersOf(ca)[0], &a);

    // A second registration of the same link changes nothing.
    reg().Register(&a);
    EXPECT_EQ(reg().CacheSlotCount(), 2);
    EXPECT_EQ(reg().Links().Count(), 2);
    EXPECT_EQ(Users(ca), 1);
}

TEST_F(Registry, UnknownLinksFindNothing) {
    CacheLink a, stranger;
    reg().Register(&a);
    EXPECT_EQ(reg().GetCache(&stranger), nullptr);
    EXPECT_EQ(stranger.linkHint, -1);
    reg().Unregister(&stranger);
    EXPECT_EQ(reg().CacheSlotCount(), 1);
    EXPECT_EQ(reg().Links().Count(), 1);
}

TEST_F(Registry, SecondUnregisterFromTheLinkDestructorDoesNothing) {
    CacheLink keep;
    reg().Register(&keep);
    {
        CacheLink gone;
        reg().Register(&gone);
        ASSERT_EQ(Load(gone, WriteCache(L"a.hmf", 3)), 1);
        reg().Unregister(&gone);  // the object's destructor
        EXPECT_EQ(reg().CacheSlotCount(), 1);
    }  // the link's own destructor unregisters again
    EXPECT_EQ(reg().CacheSlotCount(), 1);
    EXPECT_EQ(reg().Links().Count(), 1);
    EXPECT_EQ(Users(reg().GetCache(&keep)), 1);
}

TEST_F(Registry, LinkDestructorUnregisters) {
    {
        CacheLink a;
        reg().Register(&a);
        EXPECT_EQ(reg().CacheSlotCount(), 1);
    }
    EXPECT_EQ(reg().CacheSlotCount(), 0);
    EXPECT_EQ(reg().Links().Count(), 0);
}

TEST_F(Registry, OnlyTheLastSlotShrinksTheTable) {
    CacheLink a, b, c;
    for (CacheLink* l : {&a, &b, &c})
        reg().Register(l);

    reg().Unregister(&b);  // a middle slot stays and reads as empty
    EXPECT_EQ(Occupancy(), (Slots{true, false, true}));
    EXPECT_EQ(reg().CacheAt(1), nullptr);

    reg().Unregister(&c);  // the last slot goes, by exactly one: slot 1 stays empty
    EXPECT_EQ(Occupancy(), (Slots{true, false}));

    reg().Unregister(&a);  // slot 0 is not last: it stays
    EXPECT_EQ(Occupancy(), (Slots{false, false}));
}

TEST_F(Registry, NewCachesReuseTheLowestEmptySlot) {
    CacheLink a, b, c, d, e;
    for (CacheLink* l : {&a, &b, &c, &d})
        reg().Register(l);
    reg().Unregister(&c);
    reg().Unregister(&b);
    EXPECT_EQ(Occupancy(), (Slots{true, false, false, true}));

    reg().Register(&e);
    EXPECT_EQ(SlotOf(e), 1);

    // A separate-mode load takes the next empty slot; the old private cache of `a` is
    // destroyed and its slot emptied without shrinking.
    EXPECT_EQ(Load(a, WriteCache(L"a.hmf", 2), 0, 1), 1);
    EXPECT_EQ(SlotOf(a), 2);
    EXPECT_EQ(Occupancy(), (Slots{false, true, true, true}));
}

TEST_F(Registry, StaleHintsAreVerifiedAndCorrected) {
    CacheLink a, b, c;
    for (CacheLink* l : {&a, &b, &c})
        reg().Register(l);
    CacheHolder* cc = reg().GetCache(&c);
    ASSERT_EQ(c.linkHint, 2);
    CacheHolder* cb = reg().GetCache(&b);
    ASSERT_EQ(b.linkHint, 1);

    reg().Unregister(&a);  // b's record moves to 0, c's to 1
    EXPECT_EQ(reg().GetCache(&b), cb);
    EXPECT_EQ(b.linkHint, 0);
    EXPECT_EQ(reg().GetCache(&c), cc);  // its hint 2 is past the end now
    EXPECT_EQ(c.linkHint, 1);

    // A hint that is wildly wrong is only a hint.
    std::int32_t hint = -77;
    EXPECT_EQ(reg().GetCache(&c, hint), cc);
    EXPECT_EQ(hint, 1);
}

TEST_F(Registry, ACacheListsItsObjectsInTheOrderTheyJoinedIt) {
    std::wstring path = WriteCache(L"order.hmf", 2);
    CacheLink a, b, c;
    for (CacheLink* l : {&a, &b, &c})
        reg().Register(l);
    ASSERT_EQ(Load(c, path), 1);
    ASSERT_EQ(Load(a, path), 1);
    ASSERT_EQ(Load(b, path), 1);
    EXPECT_EQ(UsersOf(reg().GetCache(&a)), (std::vector<CacheLink*>{&c, &a, &b}));
    EXPECT_EQ(reg().Sharing(b), (std::vector<CacheLink*>{&c, &a, &b}));
    CacheLink stranger;
    EXPECT_TRUE(reg().Sharing(stranger).empty());
}

TEST_F(Registry, RenderNotificationsReachEveryCacheOnceThroughTheRegistry) {
    std::wstring path = WriteCache(L"render.hmf", 4);
    CacheLink a, b;
    reg().Register(&a);
    reg().Register(&b);
    ASSERT_EQ(Load(a, path), 1);
    ASSERT_EQ(Load(b, WriteCache(L"other.hmf", 4), 0, 1), 1);
    CacheHolder* first = reg().GetCache(&a);
    CacheHolder* second = reg().GetCache(&b);
    BroadcastNotification(NOTIFY_PRE_RENDER);
    EXPECT_TRUE(first->RenderTracking());
    EXPECT_TRUE(second->RenderTracking());
    ASSERT_TRUE(first->GetEntry(1));
    // A material editor preview's frame is no frame of the render: nothing is released.
    RenderGlobalContext preview;
    preview.inMtlEdit = 1;
    BroadcastNotification(NOTIFY_POST_RENDERFRAME, &preview);
    BroadcastNotification(NOTIFY_POST_RENDERFRAME, &preview);
    EXPECT_FALSE(first->EntryAt(1).deferred);
    BroadcastNotification(NOTIFY_POST_RENDER);
    EXPECT_TRUE(first->EntryAt(1).deferred);
    EXPECT_FALSE(second->RenderTracking());
}

// --- ordinary mode ---

TEST_F(Registry, ObjectsLoadingTheSamePathShareOneCache) {
    std::wstring path = WriteCache(L"shared.hmf", 4, "Ana");
    CacheLink a, b;
    reg().Register(&a);
    reg().Register(&b);
    ASSERT_EQ(Load(a, path), 1);

    // b joins without reading: a file that is not even a cache would do.
    hmf::InfoBlock info{};
    MemorySource junk({});
    EXPECT_EQ(reg().LoadShared(&junk, Req(path, 0, 0), &b, &info), 1);
    EXPECT_EQ(ArtistOf(info), "Ana");

    CacheHolder* shared = reg().GetCache(&a);
    EXPECT_EQ(reg().GetCache(&b), shared);
    EXPECT_EQ(Users(shared), 2);
    EXPECT_EQ(shared->EntryCount(), 4);
    // b's private cache sat in the last slot; it is emptied, not removed.
    EXPECT_EQ(Occupancy(), (Slots{true, false}));
}

TEST_F(Registry, ReloadingTheSamePathIntoItsOwnCacheReadsNothing) {
    std::wstring path = WriteCache(L"own.hmf", 3, "Bo");
    CacheLink a;
    reg().Register(&a);
    ASSERT_EQ(Load(a, path), 1);
    CacheHolder* cache = reg().GetCache(&a);
    cache->EntryAt(0).valid = 0;  // a mark a second read would undo

    hmf::InfoBlock info{};
    EXPECT_EQ(reg().LoadShared(nullptr, Req(path, 0, 0), &a, &info), 1);
    EXPECT_EQ(ArtistOf(info), "Bo");
    EXPECT_EQ(reg().GetCache(&a), cache);
    EXPECT_EQ(cache->EntryAt(0).valid, 0);
}

TEST_F(Registry, AnEmptyPathNeverJoinsAnotherCache) {
    // Every fresh cache has an empty path; a load without a path stays in its own cache.
    CacheLink a, b;
    reg().Register(&a);
    reg().Register(&b);
    CacheHolder* own = reg().GetCache(&b);
    std::unique_ptr<FileSource> file = FileSource::Open(WriteCache(L"e.hmf", 2));
    EXPECT_EQ(reg().LoadShared(file.get(), Req(L"", 0, 0), &b, nullptr), 1);
    EXPECT_EQ(reg().GetCache(&b), own);
    EXPECT_EQ(own->EntryCount(), 2);
    EXPECT_EQ(reg().GetCache(&a)->EntryCount(), 0);
    EXPECT_EQ(Users(own), 1);
}

TEST_F(Registry, ANewPathLoadsIntoTheCurrentCacheForAllItsObjects) {
    std::wstring first = WriteCache(L"first.hmf", 2);
    std::wstring second = WriteCache(L"second.hmf", 5);
    CacheLink a, b;
    reg().Register(&a);
    reg().Register(&b);
    ASSERT_EQ(Load(a, first), 1);
    ASSERT_EQ(Load(b, first), 1);

    ASSERT_EQ(Load(a, second), 1);
    CacheHolder* cache = reg().GetCache(&b);
    EXPECT_EQ(reg().GetCache(&a), cache);
    EXPECT_EQ(cache->FilePath(), second);
    EXPECT_EQ(cache->EntryCount(), 5);
}

TEST_F(Registry, MovingTheLastObjectAwayDestroysItsCache) {
    std::wstring p1 = WriteCache(L"p1.hmf", 2), p2 = WriteCache(L"p2.hmf", 3);
    CacheLink a, b;
    reg().Register(&a);
    reg().Register(&b);
    ASSERT_EQ(Load(a, p1), 1);
    ASSERT_EQ(Load(b, p2), 1);
    ASSERT_EQ(Load(a, p2), 1);  // a's cache held p1 alone
    EXPECT_EQ(Occupancy(), (Slots{false, true}));
    EXPECT_EQ(reg().GetCache(&a), reg().GetCache(&b));
    EXPECT_EQ(Users(reg().GetCache(&a)), 2);
}

// A file missing at a scene load leaves an empty cache under its path, shared by the objects
// that asked for it. Once the file is back, loading it reads it into that cache, for all of
// them, instead of joining the empty cache and reporting success.
TEST_F(Registry, LoadingAPathAnEmptyCacheNamesReadsTheFileIntoIt) {
    CacheLink a, b, c;
    for (CacheLink* link : {&a, &b, &c})
        reg().Register(link);
    const std::wstring path = qs_test::ScratchPath(L"back.hmf");
    ASSERT_EQ(reg().LoadShared(nullptr, Req(path, 0, 0), &a, nullptr), 0);
    reg().LoadShared(nullptr, Req(path, 0, 0), &b, nullptr);
    CacheHolder* waiting = reg().GetCache(&a);
    ASSERT_EQ(reg().GetCache(&b), waiting);
    ASSERT_EQ(waiting->EntryCount(), 0);

    ASSERT_EQ(WriteCache(L"back.hmf", 4, "Cy"), path);
    hmf::InfoBlock info{};
    EXPECT_EQ(Load(c, path, 0, 0, &info), 1);  // c, playing nothing yet, joins and reads
    EXPECT_EQ(reg().GetCache(&c), waiting);
    EXPECT_EQ(waiting->EntryCount(), 4);
    EXPECT_EQ(Users(waiting), 3);
    EXPECT_EQ(ArtistOf(info), "Cy");

    // The object's own empty cache: loading the path again reads it there.
    CacheLink d;
    reg().Register(&d);
    const std::wstring late = qs_test::ScratchPath(L"late.hmf");
    ASSERT_EQ(reg().LoadShared(nullptr, Req(late, 0, 0), &d, nullptr), 0);
    CacheHolder* own = reg().GetCache(&d);
    ASSERT_EQ(WriteCache(L"late.hmf", 3), late);
    EXPECT_EQ(Load(d, late), 1);
    EXPECT_EQ(reg().GetCache(&d), own);
    EXPECT_EQ(own->EntryCount(), 3);
}

TEST_F(Registry, AFailedLoadReportsZero) {
    CacheLink a;
    reg().Register(&a);
    const unsigned char bytes[] = {'n', 'o', 't', ' ', 'a', ' ', 'c', 'a', 'c', 'h', 'e'};
    MemorySource bad(bytes);
    EXPECT_EQ(reg().LoadShared(&bad, Req(L"bad.hmf", 0, 0), &a, nullptr), 0);
    EXPECT_EQ(reg().LoadShared(nullptr, Req(L"missing.hmf", 0, 0), &a, nullptr), 0);
    // The cache keeps the path it was asked to load, so the objects that load it later share
    // it, and a reload finds it.
    EXPECT_EQ(reg().GetCache(&a)->FilePath(), L"missing.hmf");

    CacheLink unregistered;
    EXPECT_EQ(Load(unregistered, WriteCache(L"u.hmf", 2)), 0);
    EXPECT_EQ(reg().CacheSlotCount(), 1);
    EXPECT_EQ(reg().LoadShared(nullptr, Req(L"u.hmf", 0, 0), nullptr, nullptr), 0);
    EXPECT_EQ(reg().LoadShared(nullptr, Req(L"u.hmf", 0, 1), nullptr, nullptr), 0);
    EXPECT_EQ(reg().GetCache(nullptr), nullptr);
    EXPECT_EQ(reg().CacheSlotCount(), 1);
}

// --- reload mode ---

TEST_F(Registry, ReloadReadsTheFileAgainIntoTheCacheThatHoldsIt) {
    std::wstring path = WriteCache(L"r.hmf", 2);
    CacheLink a, b, c;
    for (CacheLink* l : {&a, &b, &c})
        reg().Register(l);
    ASSERT_EQ(Load(a, path), 1);
    ASSERT_EQ(Load(b, path), 1);

    ASSERT_TRUE(WriteCacheFile(TriangleCache(6), path));  // the file changed on disk
    // c asks, but reload moves nobody: the cache that holds the path is loaded again.
    EXPECT_EQ(Load(c, path, 1), 1);
    EXPECT_EQ(reg().GetCache(&a)->EntryCount(), 6);
    EXPECT_EQ(reg().GetCache(&b), reg().GetCache(&a));
    EXPECT_NE(reg().GetCache(&c), reg().GetCache(&a));
    EXPECT_EQ(reg().GetCache(&c)->EntryCount(), 0);
}

TEST_F(Registry, ReloadOfAPathNoCacheHoldsFails) {
    CacheLink a;
    reg().Register(&a);
    EXPECT_EQ(Load(a, WriteCache(L"none.hmf", 2), 1), 0);
    EXPECT_EQ(reg().GetCache(&a)->EntryCount(), 0);
    // The comparison is exact.
    ASSERT_EQ(Load(a, WriteCache(L"Case.hmf", 2)), 1);
    EXPECT_EQ(Load(a, qs_test::ScratchPath(L"case.hmf"), 1), 0);
}

// --- separate mode ---

TEST_F(Registry, SeparateGivesTheObjectANewCacheAndLeavesTheOthers) {
    std::wstring path = WriteCache(L"s.hmf", 3);
    CacheLink a, b;
    reg().Register(&a);
    reg().Register(&b);
    ASSERT_EQ(Load(a, path), 1);
    ASSERT_EQ(Load(b, path), 1);
    CacheHolder* shared = reg().GetCache(&a);

    EXPECT_EQ(Load(b, path, 0, 1), 1);
    CacheHolder* own = reg().GetCache(&b);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->EntryCount(), 3);
    EXPECT_EQ(Users(own), 1);
    EXPECT_EQ(Users(shared), 1);
    EXPECT_EQ(UsersOf(shared)[0], &a);
    EXPECT_EQ(SlotOf(b), 1);  // b's private cache had left slot 1 empty
}

TEST_F(Registry, SeparateForTheOnlyObjectEmptiesEvenTheLastSlot) {
    CacheLink a;
    reg().Register(&a);
    ASSERT_EQ(Load(a, WriteCache(L"x.hmf", 2), 0, 1), 1);
    EXPECT_EQ(Occupancy(), (Slots{false, true}));
    EXPECT_EQ(reg().GetCache(&a)->EntryCount(), 2);
}

// A load that failed leaves the object on the cache it played (and that cache as it was).
TEST_F(Registry, SeparateLeavesTheObjectWhereItWasWhenTheLoadFails) {
    CacheLink a, b;
    reg().Register(&a);
    reg().Register(&b);
    const std::wstring x = WriteCache(L"x.hmf", 3);
    ASSERT_EQ(Load(a, x, 0, 0), 1);
    ASSERT_EQ(Load(b, x, 0, 0), 1);
    CacheHolder* before = reg().GetCache(&a);
    EXPECT_EQ(reg().LoadShared(nullptr, Req(L"gone.hmf", 0, 1), &a, nullptr), 0);
    const std::wstring bad = qs_test::ScratchPath(L"bad.hmf");
    ASSERT_TRUE(cachewriter::WriteBytesToFile(bad, qs_test::UnreadableCaches()[0].bytes));
    EXPECT_EQ(Load(a, bad, 0, 1), 0);
    EXPECT_EQ(reg().GetCache(&a), before);
    EXPECT_EQ(Users(before), 2);
    EXPECT_EQ(before->FilePath(), x);
    EXPECT_EQ(before->EntryCount(), 3);
    // Separate wins over reload.
    std::wstring path = WriteCache(L"y.hmf", 2);
    EXPECT_EQ(Load(a, path, 1, 1), 1);
    EXPECT_NE(reg().GetCache(&a), before);
    EXPECT_EQ(reg().GetCache(&a)->FilePath(), path);
}

TEST_F(Registry, SeparateForAnUnregisteredObjectLeavesNoCacheBehind) {
    CacheLink a, stranger;
    reg().Register(&a);
    EXPECT_EQ(Load(stranger, WriteCache(L"z.hmf", 2), 0, 1), 1);
    EXPECT_EQ(reg().CacheSlotCount(), 1);
    EXPECT_EQ(reg().GetCache(&stranger), nullptr);
}

// --- notifications and teardown ---

namespace {
int handlerCalls = 0;
int handlerSawRecords = 0;
void CountingHandler(CacheRegistry& registry) {
    ++handlerCalls;
    handlerSawRecords = registry.MissingFiles().Count();
}
}  // namespace

TEST_F(Registry, SceneOpenAndMergeShowMissingFilesOnlyWhenThereAreAny) {
    handlerCalls = 0;
    reg().SetMissingFilesHandler(&CountingHandler);
    BroadcastNotification(NOTIFY_FILE_POST_OPEN);
    EXPECT_EQ(handlerCalls, 0);

    CacheLink a;
    reg().Register(&a);
    reg().AddMissingFile(L"C:\\gone\\a.hmf", &a);
    reg().AddMissingFile(L"C:\\gone\\a.hmf", &a);
    BroadcastNotification(NOTIFY_FILE_POST_OPEN);
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(handlerSawRecords, 2);
    BroadcastNotification(NOTIFY_FILE_POST_MERGE);
    EXPECT_EQ(handlerCalls, 2);
    const MissingFileRecord& r = reg().MissingFiles()[1];
    EXPECT_EQ(r.path, L"C:\\gone\\a.hmf");
    EXPECT_EQ(r.link, &a);
    EXPECT_EQ(r.duplicate, 0);

    reg().Teardown();
    reg().AddMissingFile(L"C:\\gone\\b.hmf", &a);
    BroadcastNotification(NOTIFY_FILE_POST_OPEN);
    EXPECT_EQ(handlerCalls, 2);  // unsubscribed
}

TEST_F(Registry, TeardownDestroysEveryCacheAndLaterCallsFindNothing) {
    std::wstring path = WriteCache(L"t.hmf", 3);
    CacheLink a, b;
    reg().Register(&a);
    reg().Register(&b);
    ASSERT_EQ(Load(a, path), 1);
    ASSERT_TRUE(reg().GetCache(&a)->GetEntry(1));

    reg().Teardown();
    EXPECT_EQ(reg().CacheSlotCount(), 0);
    EXPECT_EQ(reg().Links().Count(), 0);
    EXPECT_EQ(reg().GetCache(&a), nullptr);
    // The destroyed caches left the render notifications with them.
    BroadcastNotification(NOTIFY_PRE_RENDER);
    BroadcastNotification(NOTIFY_POST_RENDER);
    reg().Unregister(&a);
}

TEST_F(Registry, NothingLeaksAcrossLoadReloadReleaseAndTeardown) {
    std::wstring path = WriteCache(L"leak.hmf", 6);
    {
        CacheLink a, b, c;
        for (CacheLink* l : {&a, &b, &c})
            reg().Register(l);
        ASSERT_EQ(Load(a, path), 1);
        ASSERT_EQ(Load(b, path), 1);
        CacheHolder* cache = reg().GetCache(&a);
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(cache->GetEntry(i));
        ASSERT_EQ(Load(c, path, 1), 1);  // reload over decoded samples
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(cache->GetEntry(i));
        ASSERT_EQ(cache->ReleaseEntry(cache->EntryAt(1)), 1);
        ASSERT_EQ(Load(b, path, 0, 1), 1);  // separate
        ASSERT_TRUE(reg().GetCache(&b)->GetEntry(2));
        BroadcastNotification(NOTIFY_PRE_RENDER);
        ASSERT_TRUE(reg().GetCache(&a)->GetEntry(5));
        reg().Unregister(&a);
    }  // b and c leave through their destructors
    CacheLink d;
    reg().Register(&d);
    ASSERT_EQ(Load(d, path), 1);
    ASSERT_TRUE(reg().GetCache(&d)->GetEntry(4));
    reg().Teardown();
#ifdef QS_HAVE_LSAN
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
