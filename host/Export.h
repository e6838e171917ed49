// Marks the functions the plug-in exports to the host.
#pragma once

#if defined(_WIN32)
#define QS_EXPORT extern "C" __declspec(dllexport)
#else
#define QS_EXPORT extern "C" __attribute__((visibility("default")))
#endif
