// The versions of the program and its module.
#include "Version.h"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "embedding/PluginHost.h"
#include "host/Platform.h"
#include "host/TextConvert.h"

namespace quillstream {

const char* ProgramVersion() {
    return QS_PROJECT_VERSION;
}

std::string VersionText() {
    const std::string utf8 = WideToUtf8(FindPluginModule());
    // Through UTF-8: a wide path would go through the locale's conversion on Linux.
    const std::filesystem::path module =
        std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).lexically_normal();
    std::error_code ec;
    const std::u8string shown8 = module.u8string();
    const std::string shown(shown8.begin(), shown8.end());
    if (!std::filesystem::is_regular_file(module, ec))
        return fmt::format("quillstream {0}\nplug-in module: {1} (not found)", ProgramVersion(),
                           shown);
    // The module is this release's only when it is the plug-in at all: another library under
    // its name is named as what it is, as a command that loads it would say.
    std::string why;
    if (platform::ModuleHandle handle = platform::OpenModule(FindPluginModule())) {
        if (!platform::ModuleSymbol(handle, "LibInitialize") ||
            !platform::ModuleSymbol(handle, "LibClassDesc") ||
            !platform::ModuleSymbol(handle, "LibShutdown"))
            why = "not a plug-in";
        platform::CloseModule(handle);
    } else {
        why = "could not be loaded: " + WideToUtf8(platform::ModuleError());
    }
    if (!why.empty())
        return fmt::format("quillstream {0}\nplug-in module: {1} ({2})", ProgramVersion(), shown,
                           why);
    return fmt::format("quillstream {0}\nplug-in module {0}: {1}", ProgramVersion(), shown);
}

}  // namespace quillstream
