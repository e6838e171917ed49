// Load and unload of a plug-in module outside Windows, compiled into every module built with
// qs_add_plugin_module: it calls the module's load entry as Windows' loader calls a DLL's, with
// the module's base address for the instance handle. A module without a load entry is left be.
#include <dlfcn.h>

#include "host/Export.h"

#pragma weak DllMain

namespace {

HINSTANCE ThisModule() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ThisModule), &info))
        return nullptr;
    return static_cast<HINSTANCE>(info.dli_fbase);
}

__attribute__((constructor)) void OnModuleLoad() {
    if (DllMain)
        DllMain(ThisModule(), 1, nullptr);
}

__attribute__((destructor)) void OnModuleUnload() {
    if (DllMain)
        DllMain(ThisModule(), 0, nullptr);
}

}  // namespace
