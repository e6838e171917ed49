// The plug-in module as the host gets it: a library loaded by its wide path that exports the
// host's entry functions, and that sees the one host state of the process.
#include <gtest/gtest.h>

#include "cachewriter/CacheWriter.h"
#include "host/ClassDesc.h"
#include "host/core/UserInput.h"
#include "host/core/Host.h"
#include "host/MessageBox.h"
#include "host/Object.h"
#include "host/ParamBlock.h"
#include "host/Platform.h"
#include "host/core/Scene.h"
#include "host/TextConvert.h"
#include "plugin/ParamIds.h"
#include "plugin/QuillstreamDiagnostics.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"
#include "ui/MissingFilesDialog.h"

namespace {

// Each test opens the built plug-in library afresh, so the checks run against the module as
// loaded, while sharing the test program's host state that HostTest sets up.
class PluginModule : public qs_test::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        std::wstring path;
        // The build gives the module path as UTF-8, but the platform opens modules by wide path,
        // so a failed conversion stops the test before any load is tried.
        ASSERT_TRUE(Utf8ToWide(QS_PLUGIN_MODULE_PATH, path));
        module = platform::OpenModule(path);
        // If the load fails, the platform's last module error is converted back to UTF-8 and
        // printed.
        ASSERT_TRUE(module) << WideToUtf8(platform::ModuleError());
    }
    void TearDown() override {
        // The module is closed only when it was opened, because SetUp can fail before or during
        // the load.
        if (module)
            platform::CloseModule(module);
    }
    // Looks up an exported name and casts it to the function type F; the result is null when the
    // name is not exported, so callers check it before calling.
    template <class F>
    F* Entry(const char* name) {
        return reinterpret_cast<F*>(platform::ModuleSymbol(module, name));
    }

    platform::ModuleHandle module = nullptr;
};

TEST_F(PluginModule, AnswersTheEntryFunctions) {
    auto* description = Entry<const wchar_t*()>("LibDescription");
    auto* numberClasses = Entry<int()>("LibNumberClasses");
    auto* classDesc = Entry<ClassDesc2*(int)>("LibClassDesc");
    auto* version = Entry<ULONG()>("LibVersion");
    auto* initialize = Entry<int()>("LibInitialize");
    auto* shutdown = Entry<int()>("LibShutdown");
    ASSERT_TRUE(description && numberClasses && classDesc && version && initialize && shutdown);
    // The module must not export a DllMain.
    EXPECT_EQ(platform::ModuleSymbol(module, "DllMain"), nullptr);
    // Initialization runs first, before the other entry functions are queried.
    EXPECT_EQ(initialize(), TRUE);
    EXPECT_STREQ(description(), L"Quillstream Object");
    EXPECT_EQ(numberClasses(), 1);
    EXPECT_EQ(version(), 0x42682C00u);
    ASSERT_NE(classDesc(0), nullptr);
    // Only index 0 names a class, so 1 and -1 both fall outside the range and give null.
    EXPECT_EQ(classDesc(1), nullptr);
    EXPECT_EQ(classDesc(-1), nullptr);
    EXPECT_STREQ(classDesc(0)->ClassName(), L"Quillstream");
    // Initialization leaves a named mutex that can be seen from outside the module.
    EXPECT_TRUE(platform::NamedMutexExists(L"Quillstream"));
    EXPECT_EQ(shutdown(), TRUE);
}

// What the test (the program) sets of the host, the module's objects see: the frame rate, the
// quiet mode, the answers queued for message boxes.
TEST_F(PluginModule, SeesTheHostOfTheProgram) {
    ASSERT_EQ(Entry<int()>("LibInitialize")(), TRUE);
    ClassDesc2* cd = Entry<ClassDesc2*(int)>("LibClassDesc")(0);
    // Create returns a pointer that is first cast to Animatable, so that dynamic_cast can reach
    // the SimpleObject2 base.
    auto* object = dynamic_cast<SimpleObject2*>(static_cast<Animatable*>(cd->Create(FALSE)));
    ASSERT_NE(object, nullptr);
    auto* diagnostics = static_cast<IQuillstreamDiagnostics*>(
        object->GetInterface(QUILLSTREAM_DIAGNOSTICS_INTERFACE));
    ASSERT_NE(diagnostics, nullptr);
    IParamBlock2* pb = object->pblock2;

    host().SetFrameRate(25);
    pb->SetValue(pb_frameOffset, 0, 1);
    // At 25 frames a second one frame is 192 ticks, so a frame offset of 1 maps scene time 1000
    // back to cache time 808; this shows the object reads the frame rate set on the test's host.
    EXPECT_EQ(diagnostics->EvalInfo(1000).cacheTime, 1000 - 192);

    // In quiet mode the file error is recorded in the host's log rather than shown in a message
    // box.
    host().SetQuietMode(true);
    const std::wstring gone = qs_test::ScratchPath(L"gone-cache.hmf");
    pb->SetValue(pb_filename, 0, gone.c_str());
    EXPECT_EQ(diagnostics->UpdateFile(), 0);
    ASSERT_EQ(host().LogRecords().size(), 1u);
    EXPECT_EQ(host().LogRecords()[0].title, L"Quillstream - Mesh File Error");

    cachewriter::CacheDesc newer = qs_test::TriangleCache(2);
    newer.readerVersion = 9;
    const std::wstring path = qs_test::ScratchPath(L"newer-cache.hmf");
    ASSERT_TRUE(cachewriter::WriteCacheFile(newer, path));
    // The queued answer is returned by the box that the newer reader version raises.
    host().QueueMessageBoxAnswer(IDCANCEL);
    pb->SetValue(pb_filename, 0, path.c_str());
    EXPECT_EQ(diagnostics->UpdateFile(), 0);
    ASSERT_EQ(host().MessageBoxes().size(), 1u);
    EXPECT_EQ(host().MessageBoxes()[0].text, L"Incompatible file version");

    object->MaybeAutoDelete();
    EXPECT_EQ(Entry<int()>("LibShutdown")(), TRUE);
}

// The module shows the files a scene misses once the scene is open: its initialisation hands
// its registry the Missing Files dialog and the dialog's template to the host.
TEST_F(PluginModule, ShowsTheCacheFilesAnOpenedSceneMisses) {
    ASSERT_EQ(Entry<int()>("LibInitialize")(), TRUE);
    ClassDesc2* cd = Entry<ClassDesc2*(int)>("LibClassDesc")(0);
    hostcore::Scene& scene = host().GetScene();
    scene.RegisterClass(cd);
    auto* object = dynamic_cast<SimpleObject2*>(static_cast<Animatable*>(cd->Create(FALSE)));
    ASSERT_NE(object, nullptr);
    scene.CreateNode(object, L"Cloth");
    const std::wstring gone = qs_test::ScratchPath(L"gone-cache.hmf");
    object->pblock2->SetValue(pb_filename, 0, gone.c_str());
    // The saved bytes carry a filename that points at a scratch file that does not exist.
    const std::vector<std::uint8_t> bytes = scene.SaveBytes();

    std::wstring caption;
    std::vector<std::wstring> lines;
    // The queued callback runs when the dialog opens during OpenBytes; it records the caption and
    // the list lines, then presses OK to close the dialog.
    hostcore::QueueDialogAnswer([&](HWND dialog) {
        caption = hostcore::CaptionOf(dialog);
        lines = hostcore::Lines(dialog, IDC_MISSING_FILES_LIST);
        hostcore::PressButton(dialog, IDOK);
    });
    std::wstring error;
    EXPECT_TRUE(scene.OpenBytes(bytes.data(), bytes.size(), error)) << WideToUtf8(error);
    EXPECT_EQ(caption, L"Quillstream - Missing Files");
    EXPECT_EQ(lines, std::vector<std::wstring>{gone});

    // The scene is emptied before the class is unregistered and the module is shut down.
    scene.Clear();
    scene.UnregisterClass(cd);
    EXPECT_EQ(Entry<int()>("LibShutdown")(), TRUE);
}

}  // namespace
