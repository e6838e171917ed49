// A binary's resources outside Windows: the compiled resource file in its resource note,
// found among the notes of the loaded binary whose lowest mapped address is the handle.
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "host/ModuleResources.h"
#include "host/platform/ResourceFile.h"
#include "host/platform/ResourceReader.h"
#include "host/platform/posix/ResourceNote.h"

namespace {

struct Search {
    std::uintptr_t handle = 0;  // 0: the first binary, the program
    bool found = false;
    std::uintptr_t base = 0;
    std::span<const std::uint8_t> file;
};

std::uintptr_t LowestMapped(const dl_phdr_info& info) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::uintptr_t low = UINTPTR_MAX;
    for (int i = 0; i < info.dlpi_phnum; ++i)
        if (info.dlpi_phdr[i].p_type == PT_LOAD)
            low = std::min(low, (info.dlpi_addr + info.dlpi_phdr[i].p_vaddr) & ~(page - 1));
    return low;
}

// The resource note among the notes of one segment (each note's name and data padded to the
// segment's alignment). Mapped by the loader, but walked with the checked reader all the same.
bool FindNote(std::span<const std::uint8_t> notes, std::size_t align,
              std::span<const std::uint8_t>& out) {
    ResourceReader r(notes);
    const std::size_t nameSize = sizeof(QS_RESOURCE_NOTE_NAME);
    while (r.Remaining() > 0) {
        std::uint32_t nameLength = 0, dataLength = 0, type = 0;
        std::span<const std::uint8_t> name, data;
        if (!r.Dword(nameLength) || !r.Dword(dataLength) || !r.Dword(type) ||
            !r.Bytes(nameLength, name) || !r.Skip((align - r.Position() % align) % align) ||
            !r.Bytes(dataLength, data))
            return false;
        if (type == QS_RESOURCE_NOTE_TYPE && nameLength == nameSize &&
            std::memcmp(name.data(), QS_RESOURCE_NOTE_NAME, nameSize) == 0) {
            out = data;
            return true;
        }
        if (!r.Skip((align - r.Position() % align) % align))
            return false;
    }
    return false;
}

int Visit(dl_phdr_info* info, size_t, void* context) {
    auto& search = *static_cast<Search*>(context);
    const std::uintptr_t base = LowestMapped(*info);
    if (search.handle != 0 && base != search.handle)
        return 0;
    search.found = true;
    search.base = base;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE)
            continue;
        const std::span notes(
            reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + segment.p_vaddr),
            segment.p_memsz);
        if (FindNote(notes, segment.p_align == 8 ? 8 : 4, search.file))
            break;
    }
    return 1;
}

}  // namespace

namespace platform {

std::span<const std::uint8_t> ModuleResource(HINSTANCE module, std::uint16_t type,
                                             std::uint16_t id) {
    Search search;
    search.handle = reinterpret_cast<std::uintptr_t>(module);
    if (!module || (dl_iterate_phdr(&Visit, &search), !search.found))
        return {};
    std::span<const std::uint8_t> data;
    if (FindResourceData(search.file, type, id, data) != ResourceFault::None)
        return {};
    return data;
}

HINSTANCE ProgramInstance() {
    Search search;
    dl_iterate_phdr(&Visit, &search);
    return search.found ? reinterpret_cast<HINSTANCE>(search.base) : nullptr;
}

}  // namespace platform
