// Load and Reload from the Cache rollout: the question a shared cache asks and its three
// answers, the open dialog's choice, and what a failed open leaves behind.
#include <filesystem>
#include <string>

#include "cachewriter/CacheWriter.h"
#include "cachewriter/WideFile.h"
#include "host/FormatText.h"
#include "host/MessageBox.h"
#include "host/core/Host.h"
#include "plugin/CacheCommands.h"
#include "registry/HolderAccess.h"
#include "tests/ui/RolloutFixture.h"

namespace {

using qs_test::TestObject;

class LoadCommand : public qs_test::RolloutTest {
protected:
    void SetUp() override {
        RolloutTest::SetUp();
        first = WriteCache(L"first.hmf", 3);
        second = WriteCache(L"second.hmf", 5);
    }
    static bool Press(int id) { return hostcore::PressButton(Window(IDD_CACHE), id); }
    int Questions() const {
        int n = 0;
        for (const hostcore::MessageBoxRecord& box : hostcore::Host::Get().MessageBoxes())
            n += box.caption == L"Quillstream - Load";
        return n;
    }
    // Caches of the registry that hold `path`.
    int CachesHolding(const std::wstring& path) {
        int n = 0;
        for (int i = 0; i < registry().CacheSlotCount(); ++i) {
            const CacheHolder* c = registry().CacheAt(i);
            n += c && c->FilePath() == path;
        }
        return n;
    }

    std::wstring first;
    std::wstring second;
};

TEST_F(LoadCommand, ASharedCacheAsksAndEachAnswerDoesWhatItSays) {
    const struct {
        int answer;
        bool loadsForAll;
        bool loadsForThisOne;
    } answers[] = {{IDYES, true, true}, {IDNO, false, true}, {IDCANCEL, false, false}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        host().ClearOutputs();
        TestObject o, other;
        ASSERT_EQ(LoadInto(o, first), 1);
        ASSERT_EQ(LoadInto(other, first), 1);
        qs_test::Editing editing(o);
        host().QueueMessageBoxAnswer(a.answer);
        WillChoose(second);
        ASSERT_TRUE(Press(IDC_LOAD));

        ASSERT_EQ(Questions(), 1);
        const hostcore::MessageBoxRecord& box = host().MessageBoxes().back();
        EXPECT_EQ(box.owner, Window(IDD_CACHE));
        EXPECT_EQ(box.text,
                  L"This cache is shared amongst 2 objects\nDo you want to load a new file for "
                  L"all objects?");
        EXPECT_EQ(box.type, MB_YESNOCANCEL);
        // Cancel never shows the open dialog.
        EXPECT_EQ(hostcore::PendingDialogAnswers(), a.loadsForThisOne ? 0 : 1);
        hostcore::ClearDialogAnswers();

        const std::wstring mine = a.loadsForThisOne ? second : first;
        const std::wstring theirs = a.loadsForAll ? second : first;
        EXPECT_EQ(o.Cache()->FilePath(), mine);
        EXPECT_EQ(other.Cache()->FilePath(), theirs);
        EXPECT_EQ(o.Cache() == other.Cache(), mine == theirs);
        EXPECT_EQ(std::wstring(o.block->GetStr(pb_filename)), mine);
        EXPECT_EQ(std::wstring(other.block->GetStr(pb_filename)), theirs);
        EXPECT_EQ(Text(IDD_CACHE, IDC_FILE_NAME), mine);
        EXPECT_EQ(holder::EntryCount(*o.Cache()), a.loadsForThisOne ? 5 : 3);
        editing.End();
    }
}

TEST_F(LoadCommand, OneInstanceNeverAsksAndReloadNeverAsks) {
    TestObject o;
    ASSERT_EQ(LoadInto(o, first), 1);
    qs_test::Editing editing(o);
    WillChoose(second);
    ASSERT_TRUE(Press(IDC_LOAD));
    EXPECT_EQ(Questions(), 0);
    EXPECT_EQ(o.Cache()->FilePath(), second);
    EXPECT_EQ(CachesHolding(first), 0) << "the object's only cache took the new file";

    TestObject other;
    ASSERT_EQ(LoadInto(other, second), 1);
    ASSERT_EQ(o.Cache(), other.Cache());
    ASSERT_TRUE(Press(IDC_RELOAD));
    EXPECT_EQ(Questions(), 0);
    EXPECT_EQ(o.Cache(), other.Cache());
    EXPECT_EQ(hostcore::PendingDialogAnswers(), 0);
}

TEST_F(LoadCommand, NoThenTheSameFileKeepsTheSharedCache) {
    TestObject o, other;
    ASSERT_EQ(LoadInto(o, first), 1);
    ASSERT_EQ(LoadInto(other, first), 1);
    CacheHolder* shared = o.Cache();
    qs_test::Editing editing(o);
    host().QueueMessageBoxAnswer(IDNO);
    WillChoose(first);
    ASSERT_TRUE(Press(IDC_LOAD));
    EXPECT_EQ(o.Cache(), shared);
    EXPECT_EQ(other.Cache(), shared);
    EXPECT_EQ(CachesHolding(first), 1);
}

// A chosen file another cache holds is joined: by this object after No, by every object of
// its cache after Yes. Before: "No" made a second cache of a path another cache held (a reload
// found only one), and "Yes" moved only this object.
TEST_F(LoadCommand, AFileAnotherCacheHoldsIsJoinedByThoseTheAnswerNames) {
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        TestObject o, other, third;
        ASSERT_EQ(LoadInto(o, first), 1);
        ASSERT_EQ(LoadInto(other, first), 1);
        ASSERT_EQ(LoadInto(third, second), 1);
        qs_test::Editing editing(o);
        host().QueueMessageBoxAnswer(answer);
        WillChoose(second);
        ASSERT_TRUE(Press(IDC_LOAD));
        const bool all = answer == IDYES;
        EXPECT_EQ(o.Cache(), third.Cache());
        EXPECT_EQ(other.Cache() == third.Cache(), all);
        EXPECT_EQ(registry().Sharing(third.link).size(), all ? 3u : 2u);
        EXPECT_EQ(other.Cache()->FilePath(), all ? second : first);
        EXPECT_EQ(CachesHolding(second), 1);
        EXPECT_EQ(CachesHolding(first), all ? 0 : 1);
        EXPECT_EQ(std::wstring(o.block->GetStr(pb_filename)), second);
        EXPECT_EQ(std::wstring(other.block->GetStr(pb_filename)), all ? second : first);
        editing.End();
    }
}

// Before: the chosen name was written before the file was opened, so a failed open left the
// object naming a file it does not play (and a saved scene storing it).
TEST_F(LoadCommand, AFileThatCannotBeOpenedIsNeverNamed) {
    TestObject o;
    ASSERT_EQ(LoadInto(o, first), 1);
    qs_test::Editing editing(o);
    const std::wstring vanishing = WriteCache(L"vanishing.hmf", 2);
    hostcore::QueueDialogAnswer([&](HWND d) {
        ASSERT_TRUE(hostcore::ChooseFile(d, vanishing));
        std::filesystem::remove(qs_test::FsPath(vanishing));  // gone before it is read
    });
    ASSERT_TRUE(Press(IDC_LOAD));
    ASSERT_FALSE(host().MessageBoxes().empty());
    const hostcore::MessageBoxRecord& box = host().MessageBoxes().back();
    EXPECT_EQ(box.text, FormatText(L"File: %s\ncould not be opened for reading", vanishing));
    EXPECT_EQ(box.caption, L"Load Failure");
    EXPECT_EQ(box.owner, Window(IDD_CACHE));
    EXPECT_EQ(std::wstring(o.block->GetStr(pb_filename)), first);
    EXPECT_EQ(Text(IDD_CACHE, IDC_FILE_NAME), first);
    EXPECT_EQ(o.Cache()->FilePath(), first);
    EXPECT_EQ(holder::EntryCount(*o.Cache()), 3);
}

// Before: a file that failed to read still named the cache and every object sharing it (which
// kept playing the old samples), so a saved scene lost the good path; with No the object lost
// its file.
TEST_F(LoadCommand, AFileThatFailsToReadChangesNothing) {
    const std::wstring bad = qs_test::ScratchPath(L"bad.hmf");
    for (const qs_test::UnreadableCache& file : qs_test::UnreadableCaches()) {
        for (int answer : {IDYES, IDNO}) {
            SCOPED_TRACE(testing::Message() << file.what << ", answer " << answer);
            ASSERT_TRUE(cachewriter::WriteBytesToFile(bad, file.bytes));
            host().ClearOutputs();
            TestObject o, other;
            ASSERT_EQ(LoadInto(o, first), 1);
            ASSERT_EQ(LoadInto(other, first), 1);
            CacheHolder* shared = o.Cache();
            o.Set(pb_artist, L"Ada");
            qs_test::Editing editing(o);
            host().QueueMessageBoxAnswer(answer);
            WillChoose(bad);
            ASSERT_TRUE(Press(IDC_LOAD));

            ASSERT_FALSE(host().MessageBoxes().empty());
            EXPECT_EQ(host().MessageBoxes().back().text,
                      FormatText(L"A file error occured while reading from:\n%s", bad));
            for (TestObject* x : {&o, &other}) {
                EXPECT_EQ(x->Cache(), shared);
                EXPECT_EQ(std::wstring(x->block->GetStr(pb_filename)), first);
            }
            EXPECT_EQ(shared->FilePath(), first);
            EXPECT_EQ(holder::EntryCount(*shared), 3);
            EXPECT_EQ(std::wstring(o.block->GetStr(pb_artist)), L"Ada");
            EXPECT_EQ(Text(IDD_CACHE, IDC_FILE_NAME), first);
            EXPECT_EQ(o.Build(2 * 160), 1);
            editing.End();
        }
    }
}

// Before: the scene load found a moved file through the asset folders, Reload only looked at
// the stored path and said it could not be opened.
TEST_F(LoadCommand, ReloadFindsAMovedFileAsTheSceneLoadDid) {
    const std::wstring moved = WriteCache(L"moved.hmf", 3);
    const std::wstring stored = L"/old/place/moved.hmf";
    host().SetAssetFolders({qs_test::ScratchDir()});
    TestObject o;
    ASSERT_EQ(LoadInto(o, stored), 1);
    ASSERT_TRUE(cachewriter::WriteCacheFile(qs_test::TriangleCache(5), moved));
    qs_test::Editing editing(o);
    host().ClearOutputs();
    ASSERT_TRUE(Press(IDC_RELOAD));
    EXPECT_TRUE(host().MessageBoxes().empty());
    EXPECT_EQ(holder::EntryCount(*o.Cache()), 5);
    EXPECT_EQ(o.Cache()->FilePath(), stored);
    EXPECT_EQ(std::wstring(o.block->GetStr(pb_filename)), stored);
}

TEST_F(LoadCommand, CancellingTheOpenDialogChangesNothing) {
    TestObject o;
    ASSERT_EQ(LoadInto(o, first), 1);
    qs_test::Editing editing(o);
    hostcore::QueueDialogAnswer([](HWND d) { EXPECT_TRUE(hostcore::PressEscape(d)); });
    ASSERT_TRUE(Press(IDC_LOAD));
    EXPECT_EQ(std::wstring(o.block->GetStr(pb_filename)), first);
    EXPECT_EQ(o.Cache()->FilePath(), first);
    EXPECT_TRUE(host().MessageBoxes().empty());
}

}  // namespace

// A cache still being written, cut at two thirds: an object that played nothing shows the
// samples read so far, with the file's texts and name, and the failure is still said; over a
// good file (loaded or reloaded) the good one stays.
TEST_F(LoadCommand, ACacheCutPartWayShowsWhatItHeldOnlyWhereNothingPlayed) {
    cachewriter::CacheDesc d = qs_test::TriangleCache(9);
    d.info.artist = "Ada";
    const std::vector<unsigned char> whole = cachewriter::BuildCacheBytes(d);
    const std::vector<unsigned char> cut(whole.begin(), whole.begin() + whole.size() * 2 / 3);
    const std::wstring growing = qs_test::ScratchPath(L"growing.hmf");
    ASSERT_TRUE(cachewriter::WriteBytesToFile(growing, cut));
    auto validSamples = [](const CacheHolder& c) {
        int n = 0;
        for (int i = 0; i < holder::EntryCount(c); ++i)
            n += c.EntryAt(i).valid != 0;
        return n;
    };

    {  // a new object, through the Load button
        TestObject o;
        qs_test::Editing editing(o);
        WillChoose(growing);
        ASSERT_TRUE(Press(IDC_LOAD));
        ASSERT_FALSE(host().MessageBoxes().empty());
        EXPECT_EQ(host().MessageBoxes().back().text,
                  FormatText(L"A file error occured while reading from:\n%s", growing));
        ASSERT_TRUE(o.Cache());
        EXPECT_EQ(o.Cache()->FilePath(), growing);
        const int read = validSamples(*o.Cache());
        EXPECT_GT(read, 3);
        EXPECT_LT(read, 9);
        EXPECT_EQ(std::wstring(o.block->GetStr(pb_filename)), growing);
        EXPECT_EQ(std::wstring(o.block->GetStr(pb_artist)), L"Ada");
        EXPECT_EQ(Text(IDD_CACHE, IDC_FILE_NAME), growing);
        EXPECT_EQ(o.Build(1 * 160), 1);
        editing.End();
    }
    {  // a new object naming the file, as a scene opened while the file is written
        TestObject o;
        o.Set(pb_filename, growing.c_str());
        host().SetQuietMode(true);
        EXPECT_EQ(o.object->UpdateFile(), 0);
        ASSERT_TRUE(o.Cache());
        EXPECT_GT(validSamples(*o.Cache()), 3);
        EXPECT_EQ(std::wstring(o.block->GetStr(pb_artist)), L"Ada");
        EXPECT_EQ(o.Build(2 * 160), 1);
        // Written to its end since: Reload reads it all.
        ASSERT_TRUE(cachewriter::WriteBytesToFile(growing, whole));
        EXPECT_EQ(::LoadCommand(*o.object, nullptr, 1), 1);
        EXPECT_EQ(validSamples(*o.Cache()), 9);
        EXPECT_EQ(o.Build(8 * 160), 1);
        host().SetQuietMode(false);
    }
    {  // the cut file reloaded over the good file it replaced
        ASSERT_TRUE(cachewriter::WriteBytesToFile(growing, whole));
        TestObject o;
        ASSERT_EQ(LoadInto(o, growing), 1);
        CacheHolder* good = o.Cache();
        ASSERT_EQ(o.Build(1 * 160), 1);
        ASSERT_TRUE(cachewriter::WriteBytesToFile(growing, cut));
        EXPECT_EQ(::LoadCommand(*o.object, nullptr, 1), 0);
        EXPECT_EQ(o.Cache(), good);
        EXPECT_EQ(validSamples(*good), 9);
        EXPECT_EQ(std::wstring(o.block->GetStr(pb_artist)), L"Ada");
    }
}
