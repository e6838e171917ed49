// Marks the functions the plug-in exports to the host, and declares the module's load entry.
#pragma once

#include "WinTypes.h"

#if defined(_WIN32)
#define QS_EXPORT extern "C" __declspec(dllexport)
#else
#define QS_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The module's load entry, defined by the module (no export needed). Windows' loader calls it
// with the module's instance handle; elsewhere the load code qs_add_plugin_module adds to the
// module calls it with the module's base address, reason 1 on load and 0 on unload.
extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, void* reserved);
