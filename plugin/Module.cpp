// The plug-in module the host loads (QuillstreamReader.dll; QuillstreamReader.so here): the
// host's entry functions, marked QS_EXPORT, and the module's load entry, DllMain (both
// host/Export.h). Nothing else is exported.
#include <new>

#include "host/Dialog.h"
#include "host/Export.h"
#include "host/Platform.h"
#include "plugin/Module.h"
#include "plugin/StringTable.h"
#include "plugin/ZirudadaVozaraClassDesc.h"

// The host's version constant for release 17000, interface 44, revision 0.
constexpr ULONG kLibVersion = 0x42682C00;

QS_EXPORT const wchar_t* LibDescription() {
    return GetString(IDS_LIBDESCRIPTION);
}

QS_EXPORT int LibNumberClasses() {
    return 1;
}

QS_EXPORT ClassDesc2* LibClassDesc(int i) {
    return i == 0 ? GetZirudadaVozaraDesc() : nullptr;
}

QS_EXPORT ULONG LibVersion() {
    return kLibVersion;
}

QS_EXPORT int LibInitialize() {
    try {
        StartModule();
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

QS_EXPORT int LibShutdown() {
    CloseModuleWindows(ModuleInstance());
    EndModule();
    return TRUE;
}

extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, void*) {
    static bool firstCallDone = false;
    SetModuleInstance(instance);
    if (!firstCallDone) {
        firstCallDone = true;
        platform::DisableThreadAttachCalls(instance);
        platform::CreateNamedMutex(L"Quillstream");
    }
    (void)reason;
    return TRUE;
}
