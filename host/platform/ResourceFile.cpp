// The walk over a binary resource file's entries.
#include "host/platform/ResourceFile.h"

#include "host/platform/ResourceReader.h"

namespace {

// DataVersion, MemoryFlags, LanguageId, Version, Characteristics: the fields after the names.
constexpr std::size_t kHeaderTailSize = 4 + 2 + 2 + 4 + 4;
// DataSize and HeaderSize.
constexpr std::size_t kHeaderSizesSize = 4 + 4;

struct Entry {
    ResourceReader::NameOrNumber type;
    ResourceReader::NameOrNumber name;
    std::span<const std::uint8_t> data;
};

// The entry at the reader's position; the reader ends at the next entry.
ResourceFault ReadEntry(ResourceReader& reader, Entry& entry) {
    const std::size_t start = reader.Position();
    std::uint32_t dataSize = 0, headerSize = 0;
    if (!reader.Dword(dataSize) || !reader.Dword(headerSize))
        return ResourceFault::TruncatedHeader;
    if (headerSize < kHeaderSizesSize || headerSize - kHeaderSizesSize > reader.Remaining())
        return ResourceFault::BadHeaderSize;
    std::span<const std::uint8_t> header;
    reader.Bytes(headerSize - kHeaderSizesSize, header);
    // The names and the fields after them must lie inside the header's stated size.
    ResourceReader fields(header);
    if (!fields.Name(entry.type) || !fields.Name(entry.name))
        return ResourceFault::BadHeaderSize;
    // Aligned as in the file: the header started at a multiple of four.
    if (!fields.Skip((4 - (start + kHeaderSizesSize + fields.Position()) % 4) % 4) ||
        fields.Remaining() < kHeaderTailSize)
        return ResourceFault::BadHeaderSize;
    if (!reader.Bytes(dataSize, entry.data))
        return ResourceFault::TruncatedData;
    // The padding after the last entry may be missing.
    if (!reader.AlignToDword())
        reader.Skip(reader.Remaining());
    return ResourceFault::None;
}

}  // namespace

const char* ResourceFaultName(ResourceFault fault) {
    switch (fault) {
        case ResourceFault::None:
            return "none";
        case ResourceFault::NotFound:
            return "not found";
        case ResourceFault::TruncatedHeader:
            return "truncated header";
        case ResourceFault::BadHeaderSize:
            return "bad header size";
        case ResourceFault::TruncatedData:
            return "truncated data";
    }
    return "unknown";
}

ResourceFault FindResourceData(std::span<const std::uint8_t> file, std::uint16_t type,
                               std::uint16_t id, std::span<const std::uint8_t>& data) {
    ResourceReader reader(file);
    while (reader.Remaining() > 0) {
        Entry entry;
        if (const ResourceFault fault = ReadEntry(reader, entry); fault != ResourceFault::None)
            return fault;
        if (entry.type.isNumber && entry.type.number == type && entry.name.isNumber &&
            entry.name.number == id) {
            data = entry.data;
            return ResourceFault::None;
        }
    }
    return ResourceFault::NotFound;
}

ResourceFault CheckResourceFile(std::span<const std::uint8_t> file) {
    ResourceReader reader(file);
    while (reader.Remaining() > 0) {
        Entry entry;
        if (const ResourceFault fault = ReadEntry(reader, entry); fault != ResourceFault::None)
            return fault;
    }
    return ResourceFault::None;
}
