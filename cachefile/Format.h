// The ".hmf" mesh cache file format: every constant of the byte layout, and the decoding and
// encoding of its fixed-size records. Fields are little-endian and decoded explicitly from
// byte buffers.
//
// One exception, measured: a sample's arrays (faces, texture faces, vertices, texture
// vertices) are used in place in the block read from the file, as the host's own records,
// where decoding them element by element would cost a second pass over every sample read on
// demand. It holds only where those records are the file's bytes exactly: the asserts below
// pin their size, alignment and field order, and the byte order of the machine.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "host/MeshFace.h"
#include "host/Point3.h"

namespace hmf {

// --- file header ---
constexpr std::string_view kMagic = "HALVERSTOKE_MESH";
constexpr size_t kMagicSize = 16;
constexpr size_t kInfoSize = 448;
constexpr size_t kHeaderSize = kMagicSize + 2 + 2 + kInfoSize + 2;
static_assert(kMagic.size() == kMagicSize);
static_assert(kHeaderSize == 470);

constexpr size_t kVersionOffset = 16;
constexpr size_t kReaderVersionOffset = 18;
constexpr size_t kInfoOffset = 20;
constexpr size_t kExtensionSizeOffset = 468;

// --- file information block ---
constexpr size_t kInfoArtistOffset = 32;
constexpr size_t kInfoProjectOffset = 64;
constexpr size_t kInfoMeshNameOffset = 96;
constexpr size_t kInfoNotesOffset = 128;
constexpr size_t kInfoShortTextSize = 32;
constexpr size_t kInfoNotesSize = 320;
static_assert(kInfoNotesOffset + kInfoNotesSize == kInfoSize);

// --- versions ---
constexpr int kMinVersion = 4;           // oldest format this reader understands
constexpr int kReaderVersion = 6;        // newest reader version a file may require
constexpr int kEagerArraysVersion = 4;   // arrays read at load, bounds widened by vertices
constexpr int kInclusiveEndVersion = 6;  // from here the HEAD's end frame is inclusive

// --- chunks ---
constexpr size_t kChunkHeaderSize = 12;
constexpr std::uint32_t kChunkMarker = 65535;
constexpr size_t kHeadBodySize = 16;
constexpr size_t kRecordSize = 64;
static_assert(kChunkHeaderSize == 4 + 4 + 4);
static_assert(kHeadBodySize == 4 + 4 + 2 + 2 + 2 + 2);
static_assert(kRecordSize == 4 * 10 + 12 + 12);

constexpr std::uint32_t MakeTag(const char (&s)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[3])) << 24;
}
constexpr std::uint32_t kTagHead = MakeTag("HEAD");
constexpr std::uint32_t kTagFram = MakeTag("FRAM");
constexpr std::uint32_t kTagEnd = MakeTag("END_");

// --- HEAD values ---
constexpr std::int32_t kEndFrameNeverWritten = 2147483647;
constexpr int kMinFps = 1;
constexpr int kMaxFps = 960;
constexpr int kMinSteps = 1;
constexpr int kMaxSteps = 120;
constexpr std::uint16_t kFlagMultiFile = 0x0001;

// --- sample arrays ---
constexpr std::int32_t kOwnArray = -1;  // an index field of -1: the block holds the array
constexpr std::uint64_t kFaceSize = 20;
constexpr std::uint64_t kTVFaceSize = 12;
constexpr std::uint64_t kVertSize = 12;
constexpr std::uint64_t kTVertSize = 12;

// --- the record arrays, used in place (see the top of this header) ---
static_assert(std::endian::native == std::endian::little, "arrays are used in file byte order");
static_assert(sizeof(MeshFace) == kFaceSize && alignof(MeshFace) <= 4);
static_assert(offsetof(MeshFace, v) == 0 && offsetof(MeshFace, smGroup) == 12 &&
              offsetof(MeshFace, flags) == 16);
static_assert(sizeof(TVFace) == kTVFaceSize && alignof(TVFace) <= 4 && offsetof(TVFace, t) == 0);
static_assert(sizeof(Point3) == kVertSize && sizeof(Point3) == kTVertSize && alignof(Point3) <= 4);
static_assert(offsetof(Point3, x) == 0 && offsetof(Point3, y) == 4 && offsetof(Point3, z) == 8);
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4);

// --- multi-file sets ---
// The chosen file's last characters, four frame digits and ".hmf", are replaced per frame.
constexpr size_t kFrameSuffixLength = 8;
constexpr const wchar_t* kFrameFileFormat = L"%s%04d.hmf";

// --- little-endian field access ---
inline std::uint16_t LoadU16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t LoadU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::int32_t LoadI32(const unsigned char* p) {
    return static_cast<std::int32_t>(LoadU32(p));
}
inline float LoadF32(const unsigned char* p) {
    std::uint32_t bits = LoadU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline void StoreU16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void StoreU32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void StoreI32(unsigned char* p, std::int32_t v) {
    StoreU32(p, static_cast<std::uint32_t>(v));
}
inline void StoreF32(unsigned char* p, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    StoreU32(p, bits);
}

// --- records ---
struct FileHeader {
    std::array<unsigned char, kMagicSize> magic{};
    std::uint16_t version = 0;
    std::uint16_t readerVersion = 0;
    std::array<unsigned char, kInfoSize> info{};
    std::uint16_t extensionSize = 0;

    bool MagicMatches() const { return std::memcmp(magic.data(), kMagic.data(), kMagicSize) == 0; }
    // Versions 4 and later are read when they require no newer reader than this one.
    bool VersionAccepted() const {
        return version >= kMinVersion && readerVersion <= kReaderVersion;
    }
};

struct ChunkHeader {
    std::uint32_t marker = 0;
    std::uint32_t tag = 0;
    std::uint32_t reserved = 0;
};

struct HeadBody {
    std::int32_t startFrame = 0;
    std::int32_t endFrame = 0;
    std::uint16_t fps = 0;
    std::uint16_t steps = 0;
    std::uint16_t flags = 0;
    std::uint16_t reserved = 0;
};

struct SampleRecord {
    std::int32_t index = 0;
    std::uint32_t reserved = 0;
    std::int32_t faceIndex = kOwnArray;
    std::int32_t vertIndex = kOwnArray;
    std::int32_t tvFaceIndex = kOwnArray;
    std::int32_t tvertIndex = kOwnArray;
    std::uint32_t numVerts = 0;
    std::uint32_t numFaces = 0;
    std::uint32_t numTVerts = 0;
    std::uint32_t numTVFaces = 0;
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};

    // Length of the array block that follows the record, taken from the record alone.
    std::uint64_t BlockLength() const {
        std::uint64_t n = 0;
        if (faceIndex == kOwnArray)
            n += numFaces * kFaceSize;
        if (tvFaceIndex == kOwnArray)
            n += numTVFaces * kTVFaceSize;
        if (vertIndex == kOwnArray)
            n += numVerts * kVertSize;
        if (tvertIndex == kOwnArray)
            n += numTVerts * kTVertSize;
        return n;
    }
};

FileHeader DecodeFileHeader(const unsigned char (&bytes)[kHeaderSize]);
ChunkHeader DecodeChunkHeader(const unsigned char (&bytes)[kChunkHeaderSize]);
HeadBody DecodeHeadBody(const unsigned char (&bytes)[kHeadBodySize]);
SampleRecord DecodeSampleRecord(const unsigned char (&bytes)[kRecordSize]);

void EncodeFileHeader(const FileHeader& h, unsigned char (&bytes)[kHeaderSize]);
void EncodeChunkHeader(const ChunkHeader& c, unsigned char (&bytes)[kChunkHeaderSize]);
void EncodeHeadBody(const HeadBody& b, unsigned char (&bytes)[kHeadBodySize]);
void EncodeSampleRecord(const SampleRecord& r, unsigned char (&bytes)[kRecordSize]);

}  // namespace hmf

namespace hmf {

using InfoBlock = std::array<unsigned char, kInfoSize>;

// Bytes the arrays of a sample take when laid out in block order: faces, texture faces
// (present with own faces when there are texture vertices), vertices, texture vertices. A
// record whose block length differs from this is corrupt.
inline std::uint64_t LayoutLength(std::int32_t faceIndex, std::int32_t vertIndex,
                                  std::int32_t tvertIndex, std::uint32_t numFaces,
                                  std::uint32_t numVerts, std::uint32_t numTVerts) {
    std::uint64_t n = 0;
    if (faceIndex == kOwnArray) {
        n += numFaces * kFaceSize;
        if (numTVerts != 0)
            n += numFaces * kTVFaceSize;
    }
    if (vertIndex == kOwnArray)
        n += numVerts * kVertSize;
    if (tvertIndex == kOwnArray)
        n += numTVerts * kTVertSize;
    return n;
}

// Largest array block a sample may have: its length must fit the format's signed 32-bit field.
constexpr std::uint64_t kMaxBlockLength = 0x7FFFFFFF;
// A multi-file set has one file per frame and its table comes from the HEAD alone. No real set
// comes near this many samples (10,000 frames of 120 steps are 1.2 million); a HEAD naming more
// is refused rather than allocated.
constexpr std::uint64_t kMaxMultiFileEntries = 1u << 21;
// Nor near this many frame files (55 minutes at 30 frames per second, one file each).
constexpr std::int64_t kMaxMultiFileFrames = 100000;

}  // namespace hmf
