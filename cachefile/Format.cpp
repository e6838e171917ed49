// Decoding and encoding of the format's fixed-size records.
#include "Format.h"

namespace hmf {

// The numbers are assembled byte by byte from little-endian order, so the host's byte order does
// not matter. The mark and information block are copied raw. Nothing is judged here: MagicMatches
// and VersionAccepted do that.
FileHeader DecodeFileHeader(const unsigned char (&b)[kHeaderSize]) {
    FileHeader h;
    std::memcpy(h.magic.data(), b, kMagicSize);
    h.version = LoadU16(b + kVersionOffset);
    h.readerVersion = LoadU16(b + kReaderVersionOffset);
    std::memcpy(h.info.data(), b + kInfoOffset, kInfoSize);
    h.extensionSize = LoadU16(b + kExtensionSizeOffset);
    return h;
}

// The five fields cover bytes 0–15, 16–17, 18–19, 20–467 and 468–469, so every byte is written.
// Encoding a decoded header gives the same 470 bytes back.
void EncodeFileHeader(const FileHeader& h, unsigned char (&b)[kHeaderSize]) {
    std::memcpy(b, h.magic.data(), kMagicSize);
    StoreU16(b + kVersionOffset, h.version);
    StoreU16(b + kReaderVersionOffset, h.readerVersion);
    std::memcpy(b + kInfoOffset, h.info.data(), kInfoSize);
    StoreU16(b + kExtensionSizeOffset, h.extensionSize);
}

// The marker, tag and reserved word sit at offsets 0, 4 and 8. ChunkWalker rejects a marker other
// than 65535.
ChunkHeader DecodeChunkHeader(const unsigned char (&b)[kChunkHeaderSize]) {
    return {LoadU32(b), LoadU32(b + 4), LoadU32(b + 8)};
}

void EncodeChunkHeader(const ChunkHeader& c, unsigned char (&b)[kChunkHeaderSize]) {
    StoreU32(b, c.marker);
    StoreU32(b + 4, c.tag);
    StoreU32(b + 8, c.reserved);
}

// The start and end frames are read as signed, so a reversed or negative range survives decoding.
// The four 16-bit fields follow at offsets 8 to 14.
HeadBody DecodeHeadBody(const unsigned char (&b)[kHeadBodySize]) {
    HeadBody h;
    h.startFrame = LoadI32(b);
    h.endFrame = LoadI32(b + 4);
    h.fps = LoadU16(b + 8);
    h.steps = LoadU16(b + 10);
    h.flags = LoadU16(b + 12);
    h.reserved = LoadU16(b + 14);
    return h;
}

void EncodeHeadBody(const HeadBody& h, unsigned char (&b)[kHeadBodySize]) {
    StoreI32(b, h.startFrame);
    StoreI32(b + 4, h.endFrame);
    StoreU16(b + 8, h.fps);
    StoreU16(b + 10, h.steps);
    StoreU16(b + 12, h.flags);
    StoreU16(b + 14, h.reserved);
}

// Ten 4-byte fields fill offsets 0–39, in the byte order index, reserved, faces, vertices, texture
// faces, texture vertices, then the four counts. The minimum corner takes 40–51 and the maximum
// 52–63.
SampleRecord DecodeSampleRecord(const unsigned char (&b)[kRecordSize]) {
    SampleRecord r;
    r.index = LoadI32(b);
    r.reserved = LoadU32(b + 4);
    r.faceIndex = LoadI32(b + 8);
    r.vertIndex = LoadI32(b + 12);
    r.tvFaceIndex = LoadI32(b + 16);
    r.tvertIndex = LoadI32(b + 20);
    r.numVerts = LoadU32(b + 24);
    r.numFaces = LoadU32(b + 28);
    r.numTVerts = LoadU32(b + 32);
    r.numTVFaces = LoadU32(b + 36);
    for (int i = 0; i < 3; ++i) {
        r.boundsMin[i] = LoadF32(b + 40 + 4 * i);
        r.boundsMax[i] = LoadF32(b + 52 + 4 * i);
    }
    return r;
}

// The writes mirror the decode offsets and cover all 64 bytes.
void EncodeSampleRecord(const SampleRecord& r, unsigned char (&b)[kRecordSize]) {
    StoreI32(b, r.index);
    StoreU32(b + 4, r.reserved);
    StoreI32(b + 8, r.faceIndex);
    StoreI32(b + 12, r.vertIndex);
    StoreI32(b + 16, r.tvFaceIndex);
    StoreI32(b + 20, r.tvertIndex);
    StoreU32(b + 24, r.numVerts);
    StoreU32(b + 28, r.numFaces);
    StoreU32(b + 32, r.numTVerts);
    StoreU32(b + 36, r.numTVFaces);
    for (int i = 0; i < 3; ++i) {
        StoreF32(b + 40 + 4 * i, r.boundsMin[i]);
        StoreF32(b + 52 + 4 * i, r.boundsMax[i]);
    }
}

}  // namespace hmf
