// Loading the plug-in module.
#include "embedding/PluginHost.h"

#include <filesystem>
#include <vector>

#include "host/ClassDesc.h"
#include "host/TextConvert.h"
#include "host/core/Host.h"

namespace quillstream {
namespace {

#if defined(_WIN32)
constexpr const wchar_t* kModuleName = L"QuillstreamReader.dll";
#else
constexpr const wchar_t* kModuleName = L"QuillstreamReader.so";
#endif

// Paths go through UTF-8: on Linux a wide path would go through the locale's conversion, which
// in the C locale throws on any character outside ASCII (a program installed under "/opt/é").
std::filesystem::path FsPath(const std::wstring& wide) {
    const std::string utf8 = WideToUtf8(wide);
    return std::u8string(utf8.begin(), utf8.end());
}

std::wstring WideText(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    std::wstring wide;
    Utf8ToWide(std::string(utf8.begin(), utf8.end()), wide);
    return wide;
}

std::filesystem::path ProgramFolder() {
    const std::wstring self = platform::ProgramPath();
    return self.empty() ? std::filesystem::path() : FsPath(self).parent_path();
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
    const std::string built = QS_BUILD_PLUGIN_MODULE;
    candidates.push_back(std::u8string(built.begin(), built.end()));
#endif
    std::error_code ec;
    for (const std::filesystem::path& p : candidates)
        if (std::filesystem::is_regular_file(p, ec))
            return WideText(p.lexically_normal());
    return kModuleName;
}

namespace {

// The module loaded in this process: hosts of the same module share it, and the last one to go
// shuts it down. The program reads the parameters' ranges for its options from the class
// before the command's session opens; loading and initialising the module twice would give the
// scene two registrations of one class.
struct LoadedModule {
    std::wstring path;
    platform::ModuleHandle module = nullptr;
    int (*shutdown)() = nullptr;
    ClassDesc2* cd = nullptr;
    int users = 0;
};

LoadedModule& Loaded() {
    static LoadedModule loaded;
    return loaded;
}

}  // namespace

PluginHost::~PluginHost() {
    if (!class_)
        return;
    // The scene's objects belong to the module: they go before it does.
    hostcore::Host::Get().GetScene().Clear();
    LoadedModule& loaded = Loaded();
    if (--loaded.users > 0)
        return;
    hostcore::Host::Get().GetScene().UnregisterClass(loaded.cd);
    loaded.shutdown();
    platform::CloseModule(loaded.module);
    loaded = LoadedModule{};
}

bool PluginHost::Load(std::string& error) {
    return Load(error, FindPluginModule());
}

bool PluginHost::Load(std::string& error, const std::wstring& path) {
    LoadedModule& loaded = Loaded();
    if (loaded.users > 0) {
        if (loaded.path != path) {
            error = "the plug-in module " + WideToUtf8(path) +
                    " could not be loaded: " + WideToUtf8(loaded.path) + " is loaded already";
            return false;
        }
        ++loaded.users;
        class_ = loaded.cd;
        return true;
    }
    const platform::ModuleHandle module = platform::OpenModule(path);
    if (!module) {
        error = "the plug-in module " + WideToUtf8(path) +
                " could not be loaded: " + WideToUtf8(platform::ModuleError());
        return false;
    }
    auto init = reinterpret_cast<int (*)()>(platform::ModuleSymbol(module, "LibInitialize"));
    auto classDesc =
        reinterpret_cast<ClassDesc2* (*)(int)>(platform::ModuleSymbol(module, "LibClassDesc"));
    auto shutdown = reinterpret_cast<int (*)()>(platform::ModuleSymbol(module, "LibShutdown"));
    if (!init || !classDesc || !shutdown || !init()) {
        platform::CloseModule(module);
        error = "the plug-in module " + WideToUtf8(path) + " is not a plug-in";
        return false;
    }
    ClassDesc2* cd = classDesc(0);
    if (!cd) {
        shutdown();
        platform::CloseModule(module);
        error = "the plug-in module " + WideToUtf8(path) + " has no class";
        return false;
    }
    hostcore::Host::Get().GetScene().RegisterClass(cd);
    loaded = LoadedModule{path, module, shutdown, cd, 1};
    class_ = cd;
    return true;
}

}  // namespace quillstream
