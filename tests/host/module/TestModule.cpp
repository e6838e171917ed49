// A minimal plug-in module for the module-loading tests: one exported function, one that must
// stay hidden, and a load entry that records its calls.
#include "host/Export.h"
#include "host/Platform.h"

namespace {

int g_attachCalls = 0;
HINSTANCE g_instance = nullptr;

}  // namespace

int QsTestModuleHidden() {
    return 7;
}

QS_EXPORT int QsTestModuleAnswer() {
    return 35 + QsTestModuleHidden();
}

QS_EXPORT int QsTestModuleAttachCalls() {
    return g_attachCalls;
}
QS_EXPORT void* QsTestModuleInstance() {
    return g_instance;
}

extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, void*) {
    g_instance = instance;
    if (reason == 1 && g_attachCalls++ == 0)
        platform::DisableThreadAttachCalls(instance);
    return TRUE;
}
