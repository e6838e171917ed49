// The Missing Files dialog after a scene open or merge: each missing path once, in the order
// first met (paths compared case-sensitively), each line carrying the index of the first
// record of its path; the list emptied however the dialog closes; no dialog when nothing is
// missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cachewriter/CacheWriter.h"
#include "host/MessageBox.h"
#include "host/ModuleResources.h"
#include "host/TextConvert.h"
#include "host/core/UserInput.h"
#include "host/core/Scene.h"
#include "plugin/Module.h"
#include "plugin/ZirudadaVozaraClassDesc.h"
#include "registry/CacheRegistry.h"
#include "tests/support/TestObject.h"
#include "tests/support/TestRegistry.h"
#include "ui/MissingFilesDialog.h"

namespace {

struct ShownList {
    int shown = 0;
    std::wstring caption;
    std::vector<std::wstring> lines;
    std::vector<LPARAM> data;
    int selected = -2;
    HWND parent = nullptr;
};

class MissingFilesTest : public qs_test::RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        // As the module's initialisation installs it on the process's registry.
        registry().SetMissingFilesHandler(&ShowMissingFiles);
        // The plug-in's code and its dialog resources are linked into the test program.
        SetModuleInstance(platform::ProgramInstance());
        scene().RegisterClass(GetZirudadaVozaraDesc());
    }
    void TearDown() override {
        scene().Clear();
        scene().UnregisterClass(GetZirudadaVozaraDesc());
        CloseModuleWindows(ModuleInstance());
        SetModuleInstance(nullptr);
        RegistryTest::TearDown();
    }
    hostcore::Scene& scene() { return host().GetScene(); }

    // A saved scene of one object per path, in order; none of them is loaded now.
    std::vector<std::uint8_t> SceneOf(const std::vector<std::wstring>& paths) {
        for (const std::wstring& path : paths) {
            auto* o = dynamic_cast<ZirudadaVozaraObject*>(
                static_cast<Animatable*>(GetZirudadaVozaraDesc()->Create(FALSE)));
            scene().CreateNode(o, L"Mesh");
            o->ParamBlock()->SetValue(pb_filename, 0, path.c_str());
        }
        std::vector<std::uint8_t> bytes = scene().SaveBytes();
        scene().Clear();
        return bytes;
    }

    // Queues a user who reads the dialog into `seen` and then closes it with `close`.
    void ReadThenClose(ShownList& seen, std::function<void(HWND)> close) {
        hostcore::QueueDialogAnswer([&seen, close](HWND d) {
            const int list = IDC_MISSING_FILES_LIST;
            ++seen.shown;
            seen.caption = hostcore::CaptionOf(d);
            seen.lines = hostcore::Lines(d, list);
            for (int i = 0; i < static_cast<int>(seen.lines.size()); ++i)
                seen.data.push_back(hostcore::LineData(d, list, i));
            seen.selected = hostcore::SelectedLine(d, list);
            seen.parent = GetParent(d);
            close(d);
            EXPECT_FALSE(hostcore::PressEscape(d)) << "the dialog has ended";
        });
    }

    bool Open(const std::vector<std::uint8_t>& bytes) {
        std::wstring error;
        const bool ok = scene().OpenBytes(bytes.data(), bytes.size(), error);
        EXPECT_TRUE(ok) << WideToUtf8(error);
        return ok;
    }
};

TEST_F(MissingFilesTest, EachMissingPathIsListedOnceInTheOrderFirstMet) {
    const std::wstring x = qs_test::ScratchPath(L"gone/cloth.hmf");
    const std::wstring y = qs_test::ScratchPath(L"gone/hair.hmf");
    const std::wstring upperX = qs_test::ScratchPath(L"gone/Cloth.hmf");
    const auto bytes = SceneOf({x, x, y, upperX, x});

    ShownList seen;
    ReadThenClose(seen, [](HWND d) { EXPECT_TRUE(hostcore::PressButton(d, IDOK)); });
    ASSERT_TRUE(Open(bytes));

    ASSERT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.caption, L"Quillstream - Missing Files");
    EXPECT_EQ(seen.lines, (std::vector<std::wstring>{x, y, upperX}));
    EXPECT_EQ(seen.data, (std::vector<LPARAM>{0, 2, 3})) << "the first record of each path";
    EXPECT_EQ(seen.selected, 0);
    EXPECT_EQ(seen.parent, GetCOREInterface()->GetMAXHWnd());
    EXPECT_EQ(registry().MissingFiles().Count(), 0);
    // The objects keep the names of the files they miss.
    std::vector<std::wstring> names;
    for (INode* node : scene().Nodes())
        names.push_back(dynamic_cast<ZirudadaVozaraObject*>(node->GetObjectRef())
                            ->ParamBlock()
                            ->GetStr(pb_filename));
    EXPECT_EQ(names, (std::vector<std::wstring>{x, x, y, upperX, x}));
}

TEST_F(MissingFilesTest, EscapeEmptiesTheListAsOkDoesAndAMergeShowsItToo) {
    const std::wstring gone = qs_test::ScratchPath(L"gone.hmf");
    const auto bytes = SceneOf({gone});

    ShownList first;
    ReadThenClose(first, [](HWND d) { EXPECT_TRUE(hostcore::PressEscape(d)); });
    ASSERT_TRUE(Open(bytes));
    EXPECT_EQ(first.shown, 1);
    EXPECT_EQ(registry().MissingFiles().Count(), 0);

    // A later merge starts from an empty list: only its own file is listed.
    ShownList second;
    ReadThenClose(second, [](HWND d) { EXPECT_TRUE(hostcore::PressButton(d, IDOK)); });
    std::wstring error;
    ASSERT_TRUE(scene().MergeBytes(bytes.data(), bytes.size(), error));
    EXPECT_EQ(second.shown, 1);
    EXPECT_EQ(second.lines, std::vector<std::wstring>{gone});
    EXPECT_EQ(registry().MissingFiles().Count(), 0);
}

// Before: a script's UpdateFile of a file that is gone left a record, listed by the next open
// or merge of a scene that had nothing to do with it.
TEST_F(MissingFilesTest, AnOpenListsOnlyTheFilesOfItsOwnObjects) {
    const std::wstring here = qs_test::ScratchPath(L"here.hmf");
    ASSERT_TRUE(cachewriter::WriteCacheFile(qs_test::TriangleCache(3, 1), here));
    const std::wstring gone = qs_test::ScratchPath(L"gone.hmf");
    const auto good = SceneOf({here});
    const auto missing = SceneOf({qs_test::ScratchPath(L"lost.hmf")});

    auto* o = dynamic_cast<ZirudadaVozaraObject*>(
        static_cast<Animatable*>(GetZirudadaVozaraDesc()->Create(FALSE)));
    scene().CreateNode(o, L"Scripted");
    o->ParamBlock()->SetValue(pb_filename, 0, gone.c_str());
    EXPECT_EQ(o->UpdateFile(), 0);

    ShownList seen;
    ReadThenClose(seen, [](HWND d) { EXPECT_TRUE(hostcore::PressButton(d, IDOK)); });
    std::wstring error;
    ASSERT_TRUE(scene().MergeBytes(good.data(), good.size(), error));
    EXPECT_EQ(seen.shown, 0);
    ASSERT_TRUE(scene().MergeBytes(missing.data(), missing.size(), error));
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.lines, std::vector<std::wstring>{qs_test::ScratchPath(L"lost.hmf")});
}

TEST_F(MissingFilesTest, ASceneWhoseFilesAllOpenShowsNoDialog) {
    const std::wstring path = qs_test::ScratchPath(L"here.hmf");
    ASSERT_TRUE(cachewriter::WriteCacheFile(qs_test::TriangleCache(3, 1), path));
    const auto bytes = SceneOf({path, path});
    ShownList seen;
    ReadThenClose(seen, [](HWND d) { hostcore::PressButton(d, IDOK); });
    ASSERT_TRUE(Open(bytes));
    EXPECT_EQ(seen.shown, 0);
    EXPECT_EQ(hostcore::PendingDialogAnswers(), 1);
    hostcore::ClearDialogAnswers();
}

}  // namespace
