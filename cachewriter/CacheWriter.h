// The project's cache writer: a plain description of a cache (header, HEAD, samples with their
// arrays and sharing fields) turned into ".hmf" bytes or files. Used by tests, benchmarks, fuzz
// seeds and `quillstream make`. By default it writes consistent files; every record field can
// be overridden to produce the inconsistent ones that readers must survive.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cachefile/Format.h"
#include "host/Box3.h"
#include "host/Point3.h"

class BinaryOutFile;

namespace cachewriter {

// The host mesh's face record as stored in the file (20 bytes).
struct FaceRecord {
    std::uint32_t v[3] = {0, 0, 0};
    std::uint32_t smGroup = 0;
    std::uint32_t flags = 0;
};

struct TVFaceRecord {
    std::uint32_t t[3] = {0, 0, 0};
};

// Replaces single fields of a sample record after the writer has filled it in; the array
// block is written from the sample's arrays regardless.
struct RecordOverrides {
    std::optional<std::int32_t> index;
    std::optional<std::uint32_t> reserved;
    std::optional<std::int32_t> faceIndex;
    std::optional<std::int32_t> vertIndex;
    std::optional<std::int32_t> tvFaceIndex;
    std::optional<std::int32_t> tvertIndex;
    std::optional<std::uint32_t> numVerts;
    std::optional<std::uint32_t> numFaces;
    std::optional<std::uint32_t> numTVerts;
    std::optional<std::uint32_t> numTVFaces;
};

struct SampleDesc {
    std::int32_t index = 0;  // frame x steps + step, counted from 0 at startFrame
    // -1: the sample stores the array itself; otherwise the index of the sample it shares with.
    std::int32_t faceIndex = hmf::kOwnArray;  // faces and texture faces together
    std::int32_t vertIndex = hmf::kOwnArray;
    std::int32_t tvertIndex = hmf::kOwnArray;

    // Own arrays; only those whose index field is -1 are written.
    std::vector<FaceRecord> faces;
    // Texture faces, one per face. When their count differs from the faces', the faces' vertex
    // indices are written instead (right for texture vertices laid out like the vertices).
    std::vector<TVFaceRecord> tvFaces;
    std::vector<Point3> verts;
    std::vector<Point3> tverts;

    // The record's box; computed from the sample's vertices (own or shared) when absent.
    std::optional<Box3> bounds;
    RecordOverrides overrides;
    // Written after the record instead of the arrays (a block that disagrees with the record).
    std::optional<std::vector<unsigned char>> rawBlock;
};

// The four information texts as UTF-8. A text of the field's full size or longer fills the
// field without a terminator (longer texts are cut at the field's end).
struct InfoTexts {
    std::string artist;
    std::string project;
    std::string meshName;
    std::string notes;
};

struct CacheDesc {
    std::uint16_t version = 6;
    std::optional<std::uint16_t> readerVersion;  // the file's version when absent
    InfoTexts info;
    std::array<unsigned char, 32> infoPrefix{};  // the block's first 32 bytes
    std::vector<unsigned char> extension;        // bytes between the header and the first chunk
    std::optional<std::uint16_t> extensionSize;  // extension.size() when absent

    std::int32_t startFrame = 0;
    std::int32_t endFrame = 0;
    std::uint16_t fps = 30;
    std::uint16_t steps = 1;
    bool multiFile = false;        // sets flags bit 0; frame files via WriteFrameFiles
    std::uint16_t extraFlags = 0;  // other flag bits, written as given

    std::vector<SampleDesc> samples;  // written in this order
    bool writeEnd = true;
    std::vector<unsigned char> trailing;  // after the END_ chunk (files of exact sizes)
};

// Fills the 448-byte information block.
std::array<unsigned char, hmf::kInfoSize> MakeInfoBlock(
    const InfoTexts& texts, const std::array<unsigned char, 32>& prefix = {});

// The record the writer stores for `sample` (counts resolved through sharing, overrides applied).
hmf::SampleRecord MakeRecord(const CacheDesc& cache, const SampleDesc& sample);
// The sample's array block as written after its record.
std::vector<unsigned char> MakeBlock(const CacheDesc& cache, const SampleDesc& sample);

// Bytes of the FRAM chunk the writer stores for `sample`.
std::uint64_t SampleChunkSize(const CacheDesc& cache, const SampleDesc& sample);
// What comes before a file's FRAM chunks: header, extension and HEAD. A stream whose sample
// count is known only at its end rewrites these bytes over its start once it knows the range.
std::vector<unsigned char> FileStartBytes(const CacheDesc& cache);
// Bytes of a file besides its FRAM chunks: header, extension and HEAD, END_ and trailing bytes.
std::uint64_t FileFrameSize(const CacheDesc& cache);

// One file holding every sample of the description.
std::vector<unsigned char> BuildCacheBytes(const CacheDesc& cache);
// Frame file `frame` of a multi-file set: the samples whose index lies in that frame.
std::vector<unsigned char> BuildFrameFileBytes(const CacheDesc& cache, int frame);
// Number of frame files a multi-file set has: up to the last frame that holds a sample.
int FrameFileCount(const CacheDesc& cache);

// base + four-digit frame + ".hmf".
std::wstring FrameFilePath(const std::wstring& base, int frame);

// Writes the single file; false when it cannot be written.
bool WriteCacheFile(const CacheDesc& cache, const std::wstring& path);
// Writes every frame file of a multi-file set named from `base`; returns their paths, empty
// when one cannot be written.
std::vector<std::wstring> WriteFrameFiles(const CacheDesc& cache, const std::wstring& base);

// Writes one file sample by sample, for caches too large to assemble in memory: what comes
// before the samples when it opens, each sample's FRAM chunk as it is added, END_ and the
// trailing bytes when it finishes. The bytes are BuildCacheBytes' (or BuildFrameFileBytes')
// for the same samples added in the same order. `cache` is borrowed until Finish; its
// `samples` need hold only those that added samples share arrays with.
class CacheFileStream {
public:
    CacheFileStream();
    ~CacheFileStream();

    // Creates or truncates `path` and writes the start of the file. False when it cannot be
    // created or written; errno then tells why.
    bool Open(const CacheDesc& cache, const std::wstring& path);
    // The same into a file the caller has opened (one written under a temporary name).
    bool Open(const CacheDesc& cache, std::unique_ptr<BinaryOutFile> file);
    bool Add(const SampleDesc& sample);
    // Ends the file and closes it; false when that fails.
    bool Finish();

    std::uint64_t BytesWritten() const { return written_; }

private:
    bool Put(std::span<const unsigned char> bytes);

    const CacheDesc* cache_ = nullptr;
    std::unique_ptr<BinaryOutFile> file_;
    std::uint64_t written_ = 0;
};

}  // namespace cachewriter
