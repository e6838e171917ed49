// Loading the plug-in module.
#include "PluginHost.h"

#include <filesystem>
#include <vector>

#include "host/ClassDesc.h"
#include "host/core/Host.h"
#include "host/TextConvert.h"

namespace quillstream {
namespace {

#if defined(_WIN32)
// The file name searched for beside the program and under its lib folder.
constexpr const wchar_t* kModuleName = L"QuillstreamReader.dll";
#else
constexpr const wchar_t* kModuleName = L"QuillstreamReader.so";
#endif

// Paths go through UTF-8: on Linux a wide path would go through the locale's conversion, which
// in the C locale throws on any character outside ASCII (a program installed under "/opt/é").
std::filesystem::path FsPath(const std::wstring& wide) {
    // Hands the UTF-8 bytes to std::filesystem as a u8string, so no locale conversion takes part.
    const std::string utf8 = WideToUtf8(wide);
    return std::u8string(utf8.begin(), utf8.end());
}

// The reverse of FsPath, from the path's UTF-8 form back to wide text.
std::wstring WideText(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    std::wstring wide;
    Utf8ToWide(std::string(utf8.begin(), utf8.end()), wide);
    return wide;
}

std::filesystem::path ProgramFolder() {
    const std::wstring self = platform::ProgramPath();
    // An unknown program path gives an empty folder, which FindPluginModule takes to mean the bare
    // module name.
    return self.empty() ? std::filesystem::path() : FsPath(self).parent_path();
}

}  // namespace

// Tries, in order, the program's folder, then ../lib/quillstream beside it, then the build-time
// path when one is defined. The first regular file wins and is returned normalised. With none
// found, the bare name goes to OpenModule.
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
    // With an error_code, a failing is_regular_file reports false instead of throwing, and the
    // next candidate is tried.
    std::error_code ec;
    for (const std::filesystem::path& p : candidates)
        if (std::filesystem::is_regular_file(p, ec))
            return WideText(p.lexically_normal());
    return kModuleName;
}

PluginHost::~PluginHost() {
    // The scene's objects belong to the module: they go before it does.
    hostcore::Host::Get().GetScene().Clear();
    // The class is unregistered before LibShutdown runs, and the module is closed last, because
    // both the class descriptor and the shutdown function come from the module.
    if (class_)
        hostcore::Host::Get().GetScene().UnregisterClass(class_);
    if (shutdown_)
        shutdown_();
    if (module_)
        platform::CloseModule(module_);
}

bool PluginHost::Load(std::string& error) {
    return Load(error, FindPluginModule());
}

bool PluginHost::Load(std::string& error, const std::wstring& path) {
    module_ = platform::OpenModule(path);
    if (!module_) {
        error = "the plug-in module " + WideToUtf8(path) +
                " could not be loaded: " + WideToUtf8(platform::ModuleError());
        return false;
    }
    // The three entry points are looked up by name, and a missing one gives a null pointer.
    auto init = reinterpret_cast<int (*)()>(platform::ModuleSymbol(module_, "LibInitialize"));
    auto classDesc =
        reinterpret_cast<ClassDesc2* (*)(int)>(platform::ModuleSymbol(module_, "LibClassDesc"));
    shutdown_ = reinterpret_cast<int (*)()>(platform::ModuleSymbol(module_, "LibShutdown"));
    // init runs only when all three entry points exist. Clearing shutdown_ keeps the destructor
    // from calling LibShutdown on a module that never initialised.
    if (!init || !classDesc || !shutdown_ || !init()) {
        shutdown_ = nullptr;
        error = "the plug-in module " + WideToUtf8(path) + " is not a plug-in";
        return false;
    }
    // Only the class at index 0 is taken.
    class_ = classDesc(0);
    // shutdown_ stays set on this path, so the destructor still shuts down the initialised module.
    if (!class_) {
        error = "the plug-in module " + WideToUtf8(path) + " has no class";
        return false;
    }
    hostcore::Host::Get().GetScene().RegisterClass(class_);
    return true;
}

}  // namespace quillstream
