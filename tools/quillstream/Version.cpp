// The versions of the program and its module.
#include "Version.h"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "PluginHost.h"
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
    const bool found = std::filesystem::is_regular_file(module, ec);
    const std::u8string shown = module.u8string();
    return fmt::format("quillstream {0}\nplug-in module {0}: {1}{2}", ProgramVersion(),
                       std::string(shown.begin(), shown.end()), found ? "" : " (not found)");
}

}  // namespace quillstream
