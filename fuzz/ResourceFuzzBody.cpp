// Any bytes through the readers of compiled resources.
#include "ResourceFuzzBody.h"

#include <span>

#include "host/window/DialogResource.h"
#include "host/platform/ResourceFile.h"

void FuzzResourceBytes(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    CheckResourceFile(bytes);
    // The template ids the plug-in's script uses, and a few more around them.
    for (int id = 175; id <= 215; ++id) {
        std::span<const std::uint8_t> dialog;
        DialogFault fault = DialogFault::None;
        if (FindResourceData(bytes, kResourceTypeDialog, static_cast<std::uint16_t>(id), dialog) ==
            ResourceFault::None)
            ReadDialogResource(dialog, id, fault);
    }
    DialogFault fault = DialogFault::None;
    ReadDialogResource(bytes, 1, fault);
}
