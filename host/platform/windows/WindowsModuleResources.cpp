// A binary's resources on Windows: its resource section, through the system's resource
// functions, for a handle that is really a loaded binary's.
#include "host/SystemWindows.h"

#include "host/ModuleResources.h"

namespace platform {

std::span<const std::uint8_t> ModuleResource(HINSTANCE module, std::uint16_t type,
                                             std::uint16_t id) {
    HMODULE owner = nullptr;
    // The resource functions would read through any handle given: only a loaded binary's.
    if (!module ||
        !GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(module), &owner) ||
        owner != module)
        return {};
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return {};
    return {static_cast<const std::uint8_t*>(bytes), SizeofResource(module, found)};
}

HINSTANCE ProgramInstance() {
    return GetModuleHandleW(nullptr);
}

}  // namespace platform
