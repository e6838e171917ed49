// The plug-in module as the host gets it: a library that loads by its wide path.
#include <gtest/gtest.h>

#include "host/Platform.h"
#include "host/TextConvert.h"

TEST(PluginModule, LoadsAndUnloads) {
    std::wstring path;
    ASSERT_TRUE(Utf8ToWide(QS_PLUGIN_MODULE_PATH, path));
    platform::ModuleHandle module = platform::OpenModule(path);
    ASSERT_TRUE(module) << WideToUtf8(platform::ModuleError());
    platform::CloseModule(module);
}
