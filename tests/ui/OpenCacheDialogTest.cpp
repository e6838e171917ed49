// The open dialog of the Load button: what it is asked to show, the folder it starts in, where
// it opens for each object, and its summary panel following the selection.
#include <filesystem>
#include <fstream>
#include <string>

#include "cachefile/FileSummary.h"
#include "host/core/Host.h"
#include "tests/ui/RolloutFixture.h"

namespace {

using qs_test::TestObject;

class OpenCacheDialog : public qs_test::RolloutTest {
protected:
    // A folder of the scratch folder, created.
    static std::wstring Folder(const std::wstring& name) {
        const std::wstring path = qs_test::ScratchPath(name);
        std::filesystem::create_directories(qs_test::FsPath(path));
        return path;
    }
    // On failure ASSERT_TRUE returns from this helper only, so the calling test keeps running and
    // goes on to read whatever request was recorded last.
    void PressLoad() { ASSERT_TRUE(hostcore::PressButton(Window(IDD_CACHE), IDC_LOAD)); }
};

TEST_F(OpenCacheDialog, AsksForAnExistingCacheFileWithTheSummaryPanel) {
    TestObject o;
    const std::wstring current = WriteCache(L"current.hmf", 2);
    ASSERT_EQ(LoadInto(o, current), 1);
    host().SetDir(APP_IMPORT_DIR, Folder(L"import"));
    qs_test::Editing editing(o);
    // The answer has to be queued before PressLoad, because it is handed the dialog's window when
    // the dialog appears; Escape cancels, so only the recorded request is checked.
    hostcore::QueueDialogAnswer([](HWND d) { hostcore::PressEscape(d); });
    PressLoad();
    const hostcore::OpenFileRequest& request = hostcore::LastOpenFileRequest();
    EXPECT_EQ(request.owner, Window(IDD_CACHE));
    EXPECT_EQ(request.filter, L"Halverstoke Mesh Files (*.hmf)|*.hmf|");
    EXPECT_EQ(request.defaultExtension, L"hmf");
    // The initial file comes from the object's loaded cache, while the initial folder comes from
    // the import directory set just above, since nothing has been chosen yet.
    EXPECT_EQ(request.initialFile, current);
    EXPECT_EQ(request.initialFolder, qs_test::ScratchPath(L"import"));
    EXPECT_EQ(request.templateId, IDD_FILE_SUMMARY);
    // Under the Windows open-file flags, OFN_FILEMUSTEXIST refuses names of files that do not
    // exist, and OFN_ENABLEHOOK lets the summary template's hook see selection changes.
    EXPECT_TRUE(request.flags & OFN_FILEMUSTEXIST);
    EXPECT_TRUE(request.flags & OFN_ENABLEHOOK);
}

TEST_F(OpenCacheDialog, StartsInTheFolderOfTheFileChosenLast) {
    host().SetDir(APP_IMPORT_DIR, Folder(L"import"));
    const std::wstring deep = Folder(L"shots/a/long/er") + L"/mesh.hmf";
    const std::wstring shallow = Folder(L"shots/b") + L"/mesh0001.hmf";
    cachewriter::WriteCacheFile(qs_test::TriangleCache(2), deep);
    cachewriter::WriteCacheFile(qs_test::TriangleCache(2), shallow);
    TestObject o, other;
    qs_test::Editing editing(o);
    WillChoose(deep);
    PressLoad();
    // SetUp forgot any earlier folder and no file has been chosen yet, so the first press falls
    // back to the import folder.
    EXPECT_EQ(hostcore::LastOpenFileRequest().initialFolder, qs_test::ScratchPath(L"import"));
    WillChoose(shallow);
    PressLoad();
    // The first press chose the deep file, so the second starts in its folder; this press in turn
    // chooses the shallow file.
    EXPECT_EQ(hostcore::LastOpenFileRequest().initialFolder,
              qs_test::ScratchPath(L"shots/a/long/er"));
    editing.End();
    // The folder is the library's, whichever object asks next.
    editing.Begin(other);
    hostcore::QueueDialogAnswer([](HWND d) { hostcore::PressEscape(d); });
    PressLoad();
    // The other object never loaded anything, yet it starts in shots/b, the folder of the last
    // choice made through the first object.
    EXPECT_EQ(hostcore::LastOpenFileRequest().initialFolder, qs_test::ScratchPath(L"shots/b"));
}

// For example "C:\\mesh.hmf" gives "C:\\" and not "C:", because a bare drive letter names that
// drive's current folder rather than its root; a share keeps no trailing separator, and a bare
// name gives an empty folder.
TEST_F(OpenCacheDialog, AFolderIsWhatStandsBeforeTheFileNameAndARootKeepsItsSeparator) {
    const struct {
        std::wstring chosen;
        std::wstring folder;
    } cases[] = {
        {L"C:\\shots\\a\\mesh0001.hmf", L"C:\\shots\\a"},
        {L"C:\\mesh.hmf", L"C:\\"},
        {L"D:/mesh.hmf", L"D:/"},
        {L"\\\\server\\share\\mesh.hmf", L"\\\\server\\share"},
        {L"/shots/a/mesh.hmf", L"/shots/a"},
        {L"/mesh.hmf", L"/"},
        {L"mesh.hmf", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderOfChosenFile(c.chosen), c.folder)
            << std::string(c.chosen.begin(), c.chosen.end());
}

TEST_F(OpenCacheDialog, ReopensWhereTheUserLeftItForThatObject) {
    const std::wstring path = WriteCache(L"placed.hmf", 2);
    TestObject o, other;
    qs_test::Editing editing(o);
    RECT first{};
    const RECT moved{40, 30, 0, 0};
    // The answer keeps the size of the rect the request proposed and moves only its corner: a
    // proposed 500 by 400 rect becomes {40, 30, 540, 430}. Choosing a file afterwards lets the
    // object keep the new position.
    hostcore::QueueDialogAnswer([&](HWND d) {
        first = hostcore::LastOpenFileRequest().rect;
        RECT to = {moved.left, moved.top, moved.left + first.right - first.left,
                   moved.top + first.bottom - first.top};
        ASSERT_TRUE(hostcore::MoveWindowTo(d, to));
        hostcore::ChooseFile(d, path);
    });
    PressLoad();
    EXPECT_TRUE(o.object->OpenDialogPlacement().placed);
    EXPECT_EQ(o.object->OpenDialogPlacement().left, moved.left);
    EXPECT_EQ(o.object->OpenDialogPlacement().top, moved.top);

    hostcore::QueueDialogAnswer([](HWND d) { hostcore::PressEscape(d); });
    PressLoad();
    const RECT again = hostcore::LastOpenFileRequest().rect;
    EXPECT_EQ(again.left, moved.left);
    EXPECT_EQ(again.top, moved.top);
    // Only the position is remembered; the width and height match the first request.
    EXPECT_EQ(again.right - again.left, first.right - first.left);
    EXPECT_EQ(again.bottom - again.top, first.bottom - first.top);
    editing.End();

    // Another object's dialog opens where it opens the first time: centred on its owner.
    editing.Begin(other);
    hostcore::QueueDialogAnswer([](HWND d) { hostcore::PressEscape(d); });
    PressLoad();
    // The other object has no placement of its own, so it gets the same default corner the first
    // object got, and it is marked placed even though this open was cancelled.
    EXPECT_EQ(hostcore::LastOpenFileRequest().rect.left, first.left);
    EXPECT_EQ(hostcore::LastOpenFileRequest().rect.top, first.top);
    EXPECT_TRUE(other.object->OpenDialogPlacement().placed);
}

TEST_F(OpenCacheDialog, TheSummaryPanelFollowsTheSelection) {
    cachewriter::CacheDesc desc = qs_test::TriangleCache(101);  // frames 0 to 100 at 30 fps
    desc.info.artist = "Ada";
    desc.info.meshName = "cloth";
    desc.info.project = "Shot 12";
    desc.info.notes = "windy";
    const std::wstring cache = qs_test::ScratchPath(L"summary.hmf");
    ASSERT_TRUE(cachewriter::WriteCacheFile(desc, cache));
    const std::wstring text = qs_test::ScratchPath(L"text.hmf");
    // The temporary stream is closed at the end of the statement, so the text file is complete
    // before the dialog reads it.
    std::ofstream(qs_test::FsPath(text)) << "not a mesh cache at all\n";

    struct Panel {
        std::wstring frames, size, version, meshName, artist, project, notes;
    };
    auto read = [](HWND panel) {
        auto t = [panel](int id) { return hostcore::ControlText(panel, id); };
        return Panel{t(IDC_SUMMARY_FRAMES),    t(IDC_SUMMARY_SIZE),   t(IDC_SUMMARY_VERSION),
                     t(IDC_SUMMARY_MESH_NAME), t(IDC_SUMMARY_ARTIST), t(IDC_SUMMARY_PROJECT),
                     t(IDC_SUMMARY_NOTES)};
    };
    Panel onCache, onText, onMissing;
    hostcore::QueueDialogAnswer([&](HWND d) {
        const HWND panel = hostcore::OpenDialogPanel(d);
        // An ASSERT in the lambda ends only the lambda, which leaves the Panel values empty so
        // that the expectations after PressLoad fail.
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(hostcore::TemplateOf(panel), IDD_FILE_SUMMARY);
        ASSERT_TRUE(hostcore::SelectFile(d, cache));
        onCache = read(panel);
        ASSERT_TRUE(hostcore::SelectFile(d, text));
        onText = read(panel);
        // A file the folder does not hold cannot be selected: the panel stays as it was.
        EXPECT_FALSE(hostcore::SelectFile(d, qs_test::ScratchPath(L"missing.hmf")));
        onMissing = read(panel);
        hostcore::PressEscape(d);
    });
    TestObject o;
    qs_test::Editing editing(o);
    PressLoad();

    // The size text is taken from ReadFileSummary itself, because it depends on the written file's
    // byte count and not on a fixed number.
    const FileSummaryTexts expected = ReadFileSummary(cache);
    EXPECT_EQ(onCache.frames, L"101 (30 fps)");
    EXPECT_EQ(onCache.size, expected.size);
    EXPECT_EQ(onCache.version, L"6");
    EXPECT_EQ(onCache.meshName, L"cloth");
    EXPECT_EQ(onCache.artist, L"Ada");
    EXPECT_EQ(onCache.project, L"Shot 12");
    EXPECT_EQ(onCache.notes, L"windy");
    EXPECT_EQ(onText.notes, L"Invalid Format");
    // Joining the four fields checks in one expectation that every one of them is empty for a file
    // that is not a cache.
    EXPECT_EQ(onText.frames + onText.size + onText.version + onText.artist, L"");
    // The missing file's "Invalid Format" is the text file's reading carried over.
    EXPECT_EQ(onMissing.notes, L"Invalid Format");
}

TEST_F(OpenCacheDialog, TheSummaryPanelShowsAFileWhosePathIsLongerThanItsFirstBuffer) {
    // The dialog tells a buffer too small the size it needs, having filled it with the path's
    // beginning: the summary is of the whole path, not of the part that fitted.
    std::wstring folder = L"deep";
    // Each pass adds a 101-character segment until the scratch path reaches 600 characters; with a
    // 50-character scratch prefix, "deep" makes 55 and six passes reach 661.
    while (qs_test::ScratchPath(folder).size() < 600)
        folder += L"/" + std::wstring(100, L'f');
    const std::wstring cache = Folder(folder) + L"/long.hmf";
    ASSERT_TRUE(cachewriter::WriteCacheFile(qs_test::TriangleCache(7), cache));
    std::wstring frames;
    hostcore::QueueDialogAnswer([&](HWND d) {
        ASSERT_TRUE(hostcore::SelectFile(d, cache));
        frames = hostcore::ControlText(hostcore::OpenDialogPanel(d), IDC_SUMMARY_FRAMES);
        hostcore::PressEscape(d);
    });
    TestObject o;
    qs_test::Editing editing(o);
    PressLoad();
    EXPECT_EQ(frames, L"7 (30 fps)");
}

}  // namespace
