// Piecewise assembly of cache bytes.
#include "ByteBuilder.h"

namespace cachewriter {

// Only the magic and the three version and size fields are set; every other header field keeps
// FileHeader's default.
hmf::FileHeader MakeFileHeader(std::uint16_t version, std::uint16_t readerVersion,
                               std::uint16_t extensionSize) {
    hmf::FileHeader h;
    std::memcpy(h.magic.data(), hmf::kMagic.data(), hmf::kMagicSize);
    h.version = version;
    h.readerVersion = readerVersion;
    h.extensionSize = extensionSize;
    return h;
}

// Each typed piece is encoded into a stack buffer of the format's fixed size and then appended
// through Bytes, so the layout is always the one the format's encoders define.
ByteBuilder& ByteBuilder::Header(const hmf::FileHeader& header) {
    unsigned char b[hmf::kHeaderSize];
    hmf::EncodeFileHeader(header, b);
    return Bytes(b);
}

ByteBuilder& ByteBuilder::ChunkHeader(std::uint32_t tag, std::uint32_t marker,
                                      std::uint32_t third) {
    unsigned char b[hmf::kChunkHeaderSize];
    // The encoded header takes marker, tag, third in that order, while this method's parameters
    // put the tag first; a non-default marker writes a chunk with a wrong marker.
    hmf::EncodeChunkHeader({marker, tag, third}, b);
    return Bytes(b);
}

ByteBuilder& ByteBuilder::HeadBody(const hmf::HeadBody& body) {
    unsigned char b[hmf::kHeadBodySize];
    hmf::EncodeHeadBody(body, b);
    return Bytes(b);
}

ByteBuilder& ByteBuilder::Record(const hmf::SampleRecord& record) {
    unsigned char b[hmf::kRecordSize];
    hmf::EncodeSampleRecord(record, b);
    return Bytes(b);
}

ByteBuilder& ByteBuilder::Bytes(std::span<const unsigned char> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteBuilder& ByteBuilder::Zeros(std::size_t count) {
    // Appends `count` zero bytes after the current end; a count of 0 leaves the buffer as it is.
    bytes_.resize(bytes_.size() + count, 0);
    return *this;
}

ByteBuilder& ByteBuilder::U32(std::uint32_t value) {
    unsigned char b[4];
    hmf::StoreU32(b, value);
    return Bytes(b);
}

ByteBuilder& ByteBuilder::F32(float value) {
    unsigned char b[4];
    hmf::StoreF32(b, value);
    return Bytes(b);
}

ByteBuilder& ByteBuilder::Truncate(std::size_t size) {
    // Only shrinks: Truncate(10) on 6 bytes keeps all 6.
    if (size < bytes_.size())
        bytes_.resize(size);
    return *this;
}

}  // namespace cachewriter
