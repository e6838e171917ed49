// The object's rollouts and dialogs as a user meets them: the module's dialog resources
// compiled into the test program, found by its instance handle, the object edited through the host, and
// helpers that write caches and play the user in the open dialog.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cachewriter/CacheWriter.h"
#include "host/Interface.h"
#include "host/ModuleResources.h"
#include "host/core/UserInput.h"
#include "plugin/Module.h"
#include "registry/CacheRegistry.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestObject.h"
#include "tests/support/TestRegistry.h"
#include "ui/OpenCacheDialog.h"
#include "ui/ResourceIds.h"

namespace qs_test {

class RolloutTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        ForgetOpenFolderForTesting();
        SetModuleInstance(kModule);
    }
    void TearDown() override {
        CloseModuleWindows(kModule);
        SetModuleInstance(nullptr);
        RegistryTest::TearDown();
    }

    std::wstring WriteCache(const std::wstring& name, int frames, int steps = 1) {
        const std::wstring path = ScratchPath(name);
        EXPECT_TRUE(cachewriter::WriteCacheFile(TriangleCache(frames, steps), path));
        return path;
    }
    // Loads `path` for the object as a scene load does.
    static int LoadInto(TestObject& o, const std::wstring& path) {
        o.block->SetValue(pb_filename, 0, path.c_str());
        return o.object->UpdateFile();
    }
    // The user's next open dialog chooses `path`.
    static void WillChoose(const std::wstring& path) {
        hostcore::QueueDialogAnswer([path](HWND d) { EXPECT_TRUE(hostcore::ChooseFile(d, path)); });
    }

    static HWND Window(int templateId) { return hostcore::FindWindowOfTemplate(templateId); }
    static std::wstring Text(int templateId, int control) {
        return hostcore::ControlText(Window(templateId), control);
    }

    // The plug-in's code is linked into the test program, its dialog resources with it.
    static inline const HINSTANCE kModule = platform::ProgramInstance();
};

// The object's rollouts open, as the host opens them when the user selects it, until End or
// the end of the scope (declared after the objects it edits).
class Editing {
public:
    explicit Editing(TestObject& o) { Begin(o); }
    ~Editing() { End(); }
    Editing(const Editing&) = delete;
    Editing& operator=(const Editing&) = delete;

    void Begin(TestObject& o) {
        End();
        o.object->BeginEditParams(GetCOREInterface(), 0, nullptr);
        object_ = o.object;
    }
    void End() {
        if (object_)
            object_->EndEditParams(GetCOREInterface(), 0, nullptr);
        object_ = nullptr;
    }

private:
    ZirudadaVozaraObject* object_ = nullptr;
};

}  // namespace qs_test
