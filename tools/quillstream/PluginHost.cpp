// Loading the plug-in module.
#include "PluginHost.h"

#include <filesystem>
#include <vector>

#include "host/ClassDesc.h"
#include "host/HeadlessHost.h"
#include "host/TextConvert.h"

namespace quillstream {
namespace {

#if defined(_WIN32)
constexpr const wchar_t* kModuleName = L"QuillstreamReader.dll";
#else
constexpr const wchar_t* kModuleName = L"QuillstreamReader.so";
#endif

std::filesystem::path ProgramFolder() {
    const std::wstring self = platform::ProgramPath();
    return self.empty() ? std::filesystem::path() : std::filesystem::path(self).parent_path();
}

}  // namespace

std::wstring FindPluginModule() {
    std::vector<std::filesystem::path> candidates;
    const std::filesystem::path folder = ProgramFolder();
    if (!folder.empty()) {
        candidates.push_back(folder / kModuleName);
        candidates.push_back(folder / ".." / "lib" / "quillstream" / kModuleName);
    } else {
        candidates.push_back(kModuleName);
    }
#ifdef QS_BUILD_PLUGIN_MODULE
    std::wstring built;
    Utf8ToWide(QS_BUILD_PLUGIN_MODULE, built);
    candidates.push_back(built);
#endif
    std::error_code ec;
    for (const std::filesystem::path& p : candidates)
        if (std::filesystem::is_regular_file(p, ec))
            return p.wstring();
    return kModuleName;
}

PluginHost::~PluginHost() {
    // The scene's objects belong to the module: they go before it does.
    headless::HeadlessHost::Get().GetScene().Clear();
    if (class_)
        headless::HeadlessHost::Get().GetScene().UnregisterClass(class_);
    if (shutdown_)
        shutdown_();
    if (module_)
        platform::CloseModule(module_);
}

bool PluginHost::Load(std::string& error) {
    const std::wstring path = FindPluginModule();
    module_ = platform::OpenModule(path);
    if (!module_) {
        error = "the plug-in module " + WideToUtf8(path) +
                " could not be loaded: " + WideToUtf8(platform::ModuleError());
        return false;
    }
    auto init = reinterpret_cast<int (*)()>(platform::ModuleSymbol(module_, "LibInitialize"));
    auto classDesc =
        reinterpret_cast<ClassDesc2* (*)(int)>(platform::ModuleSymbol(module_, "LibClassDesc"));
    shutdown_ = reinterpret_cast<int (*)()>(platform::ModuleSymbol(module_, "LibShutdown"));
    if (!init || !classDesc || !shutdown_ || !init()) {
        shutdown_ = nullptr;
        error = "the plug-in module " + WideToUtf8(path) + " is not a plug-in";
        return false;
    }
    class_ = classDesc(0);
    if (!class_) {
        error = "the plug-in module " + WideToUtf8(path) + " has no class";
        return false;
    }
    headless::HeadlessHost::Get().GetScene().RegisterClass(class_);
    return true;
}

}  // namespace quillstream
