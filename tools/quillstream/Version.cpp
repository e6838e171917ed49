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
    const std::wstring module = FindPluginModule();
    const std::string utf8 = WideToUtf8(module);
    std::error_code ec;
    const bool found =
        std::filesystem::is_regular_file(std::u8string(utf8.begin(), utf8.end()), ec);
    return fmt::format("quillstream {0}\nplug-in module {0}: {1}{2}", ProgramVersion(), utf8,
                       found ? "" : " (not found)");
}

}  // namespace quillstream
