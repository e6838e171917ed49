// Low-level assembly of ".hmf" bytes, piece by piece, for files a consistent writer would never
// produce: wrong markers, unknown tags, chunks out of order, blocks that run past the end, files
// cut off at any byte. Every piece is encoded with the format's own Encode* functions.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "cachefile/Format.h"

namespace cachewriter {

// A header with the right magic and the given versions; the info block is all zero.
hmf::FileHeader MakeFileHeader(std::uint16_t version, std::uint16_t readerVersion,
                               std::uint16_t extensionSize = 0);

class ByteBuilder {
public:
    ByteBuilder& Header(const hmf::FileHeader& header);
    ByteBuilder& ChunkHeader(std::uint32_t tag, std::uint32_t marker = hmf::kChunkMarker,
                             std::uint32_t third = 0);
    ByteBuilder& HeadBody(const hmf::HeadBody& body);
    ByteBuilder& Record(const hmf::SampleRecord& record);
    ByteBuilder& Bytes(std::span<const unsigned char> bytes);
    ByteBuilder& Zeros(std::size_t count);
    ByteBuilder& U32(std::uint32_t value);
    ByteBuilder& F32(float value);

    // Whole chunks: header plus body.
    ByteBuilder& HeadChunk(const hmf::HeadBody& body) {
        return ChunkHeader(hmf::kTagHead).HeadBody(body);
    }
    ByteBuilder& FramChunk(const hmf::SampleRecord& record,
                           std::span<const unsigned char> block = {}) {
        return ChunkHeader(hmf::kTagFram).Record(record).Bytes(block);
    }
    ByteBuilder& EndChunk() { return ChunkHeader(hmf::kTagEnd); }

    // Keeps the first `size` bytes (no-op when there are fewer).
    ByteBuilder& Truncate(std::size_t size);

    std::size_t Size() const { return bytes_.size(); }
    const std::vector<unsigned char>& Data() const { return bytes_; }
    std::vector<unsigned char> Take() { return std::move(bytes_); }

private:
    std::vector<unsigned char> bytes_;
};

}  // namespace cachewriter
