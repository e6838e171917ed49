// The resources compiled into a loaded binary (the plug-in module, or a program that links the
// plug-in's code), found by the binary's instance handle, as the window system finds a
// module's dialogs. On Windows they are the binary's resource section; elsewhere the build
// embeds the compiled resource file in the binary as a note (host/platform/posix/ResourceNote.h).
#pragma once

#include <cstdint>
#include <span>

#include "WinTypes.h"

namespace platform {

// The data of the resource of `type` and `id` in the binary whose instance handle is
// `module`; empty when no loaded binary has that handle, or it has no such resource or its
// embedded resource file is unsound.
std::span<const std::uint8_t> ModuleResource(HINSTANCE module, std::uint16_t type,
                                             std::uint16_t id);
// The running program's own instance handle.
HINSTANCE ProgramInstance();

}  // namespace platform
