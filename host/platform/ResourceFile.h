// The binary resource file (.res) a resource compiler writes: a run of entries, each a header
// (sizes, type, name, language) followed by its data, every entry starting at a multiple of
// four. Untrusted bytes: every size is checked against what remains before anything is read,
// and a fault names what was wrong; nothing is read outside the bytes given.
#pragma once

#include <cstdint>
#include <span>

// Resource types, by number.
inline constexpr std::uint16_t kResourceTypeDialog = 5;

enum class ResourceFault : std::uint8_t {
    None,
    NotFound,         // the file is sound and has no resource of that type and id
    TruncatedHeader,  // an entry's header runs past the end
    BadHeaderSize,    // the header's stated size is smaller than its fields or past the end
    TruncatedData,    // an entry's data runs past the end
};

const char* ResourceFaultName(ResourceFault fault);

// The data of the first resource of `type` and `id` (named resources never match), borrowed
// from `file`. Every entry up to the one found is checked; the walk stops at the first fault.
ResourceFault FindResourceData(std::span<const std::uint8_t> file, std::uint16_t type,
                               std::uint16_t id, std::span<const std::uint8_t>& data);

// Checks every entry of `file` (the fuzz target and the tests walk whole files).
ResourceFault CheckResourceFile(std::span<const std::uint8_t> file);
