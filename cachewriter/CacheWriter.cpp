// Turns a cache description into ".hmf" bytes and files.
#include "CacheWriter.h"

#include <algorithm>

#include "ByteBuilder.h"
#include "WideFile.h"
#include "host/BinaryFile.h"
#include "host/FormatText.h"

namespace cachewriter {
namespace {

// Tries the slot at position `index` first and uses it only if that sample really carries the
// index; otherwise scans in list order and returns the first match. Null when no sample has the
// index.
const SampleDesc* FindSample(const CacheDesc& cache, std::int32_t index) {
    // Samples are usually listed in index order; look there first.
    if (index >= 0 && static_cast<std::size_t>(index) < cache.samples.size() &&
        cache.samples[static_cast<std::size_t>(index)].index == index)
        return &cache.samples[static_cast<std::size_t>(index)];
    for (const SampleDesc& s : cache.samples)
        if (s.index == index)
            return &s;
    return nullptr;
}

// The sample that holds an array: the sample itself for -1, otherwise the one named.
const SampleDesc* Holder(const CacheDesc& cache, const SampleDesc& sample, std::int32_t field) {
    return field == hmf::kOwnArray ? &sample : FindSample(cache, field);
}

// Counts come from the holder's array, not the sample's own: a sample sharing faces with sample 0
// reports sample 0's face count, and a field naming no listed sample gives 0.
std::uint32_t NumFaces(const CacheDesc& c, const SampleDesc& s) {
    const SampleDesc* h = Holder(c, s, s.faceIndex);
    return h ? static_cast<std::uint32_t>(h->faces.size()) : 0;
}
std::uint32_t NumVerts(const CacheDesc& c, const SampleDesc& s) {
    const SampleDesc* h = Holder(c, s, s.vertIndex);
    return h ? static_cast<std::uint32_t>(h->verts.size()) : 0;
}
std::uint32_t NumTVerts(const CacheDesc& c, const SampleDesc& s) {
    const SampleDesc* h = Holder(c, s, s.tvertIndex);
    return h ? static_cast<std::uint32_t>(h->tverts.size()) : 0;
}

// Copies at most fieldSize bytes and adds no terminator; the block is zeroed beforehand, so
// shorter texts end at a zero byte while longer ones fill the field and are cut.
void PutText(unsigned char* field, std::size_t fieldSize, const std::string& text) {
    std::memcpy(field, text.data(), std::min(fieldSize, text.size()));
}

void AppendU32(std::vector<unsigned char>& out, std::uint32_t v) {
    unsigned char b[4];
    hmf::StoreU32(b, v);
    out.insert(out.end(), b, b + 4);
}

void AppendPoint(std::vector<unsigned char>& out, const Point3& p) {
    unsigned char b[12];
    hmf::StoreF32(b, p.x);
    hmf::StoreF32(b + 4, p.y);
    hmf::StoreF32(b + 8, p.z);
    out.insert(out.end(), b, b + 12);
}

// Builds header, extension bytes and HEAD chunk. The overridable readerVersion and extensionSize
// let the header disagree with the file's version or with the extension bytes actually written.
ByteBuilder StartFile(const CacheDesc& cache) {
    hmf::FileHeader header = MakeFileHeader(
        cache.version, cache.readerVersion.value_or(cache.version),
        cache.extensionSize.value_or(static_cast<std::uint16_t>(cache.extension.size())));
    header.info = MakeInfoBlock(cache.info, cache.infoPrefix);

    hmf::HeadBody head;
    head.startFrame = cache.startFrame;
    head.endFrame = cache.endFrame;
    head.fps = cache.fps;
    head.steps = cache.steps;
    // extraFlags are OR-ed in as given, so they may also carry the multi-file bit.
    head.flags =
        static_cast<std::uint16_t>((cache.multiFile ? hmf::kFlagMultiFile : 0) | cache.extraFlags);

    ByteBuilder b;
    b.Header(header).Bytes(cache.extension).HeadChunk(head);
    return b;
}

void AppendSample(ByteBuilder& b, const CacheDesc& cache, const SampleDesc& sample) {
    b.FramChunk(MakeRecord(cache, sample), MakeBlock(cache, sample));
}

ByteBuilder& FinishFile(ByteBuilder& b, const CacheDesc& cache) {
    // END_ is written only when writeEnd is set; the trailing bytes always follow. Called on an
    // empty builder, it measures just these end bytes.
    if (cache.writeEnd)
        b.EndChunk();
    return b.Bytes(cache.trailing);
}

// The length of the block MakeBlock writes.
std::uint64_t BlockSize(const CacheDesc& cache, const SampleDesc& s) {
    // Must equal what MakeBlock writes. The texture-vertex count comes from the holder, because
    // MakeBlock writes texture faces whenever the holder has texture vertices, even shared ones.
    if (s.rawBlock)
        return s.rawBlock->size();
    return hmf::LayoutLength(s.faceIndex, s.vertIndex, s.tvertIndex,
                             static_cast<std::uint32_t>(s.faces.size()),
                             static_cast<std::uint32_t>(s.verts.size()), NumTVerts(cache, s));
}

int FrameOf(const CacheDesc& cache, std::int32_t index) {
    // A steps of 0 is treated as 1. With steps 4, index 9 falls in frame 2.
    return index / std::max<int>(1, cache.steps);
}

}  // namespace

std::array<unsigned char, hmf::kInfoSize> MakeInfoBlock(
    const InfoTexts& texts, const std::array<unsigned char, 32>& prefix) {
    // The block starts all zero; the prefix fills the first 32 bytes, then each text goes to its
    // own offset.
    std::array<unsigned char, hmf::kInfoSize> block{};
    std::memcpy(block.data(), prefix.data(), prefix.size());
    PutText(block.data() + hmf::kInfoArtistOffset, hmf::kInfoShortTextSize, texts.artist);
    PutText(block.data() + hmf::kInfoProjectOffset, hmf::kInfoShortTextSize, texts.project);
    PutText(block.data() + hmf::kInfoMeshNameOffset, hmf::kInfoShortTextSize, texts.meshName);
    PutText(block.data() + hmf::kInfoNotesOffset, hmf::kInfoNotesSize, texts.notes);
    return block;
}

hmf::SampleRecord MakeRecord(const CacheDesc& cache, const SampleDesc& s) {
    hmf::SampleRecord r;
    r.index = s.index;
    r.faceIndex = s.faceIndex;
    r.vertIndex = s.vertIndex;
    r.tvertIndex = s.tvertIndex;
    r.numFaces = NumFaces(cache, s);
    r.numVerts = NumVerts(cache, s);
    r.numTVerts = NumTVerts(cache, s);
    // Texture faces travel with the faces, and exist only with texture vertices.
    r.tvFaceIndex = s.faceIndex;
    r.numTVFaces = r.numTVerts != 0 ? r.numFaces : 0;

    Box3 box;
    // An explicit box is used as given, even an empty one. Otherwise the box spans the holder's
    // vertices; with neither, boundsMin and boundsMax keep SampleRecord's defaults.
    if (s.bounds) {
        box = *s.bounds;
    } else if (const SampleDesc* h = Holder(cache, s, s.vertIndex)) {
        box.IncludePoints(h->verts.data(), static_cast<int>(h->verts.size()));
    }
    if (s.bounds || !box.IsEmpty()) {
        const float mn[3] = {box.pmin.x, box.pmin.y, box.pmin.z};
        const float mx[3] = {box.pmax.x, box.pmax.y, box.pmax.z};
        std::copy(mn, mn + 3, r.boundsMin);
        std::copy(mx, mx + 3, r.boundsMax);
    }

    // Overrides are applied after everything is derived, so they replace counts and sharing fields
    // while MakeBlock still writes the sample's real arrays.
    const RecordOverrides& o = s.overrides;
    r.index = o.index.value_or(r.index);
    r.reserved = o.reserved.value_or(r.reserved);
    r.faceIndex = o.faceIndex.value_or(r.faceIndex);
    r.vertIndex = o.vertIndex.value_or(r.vertIndex);
    r.tvFaceIndex = o.tvFaceIndex.value_or(r.tvFaceIndex);
    r.tvertIndex = o.tvertIndex.value_or(r.tvertIndex);
    r.numVerts = o.numVerts.value_or(r.numVerts);
    r.numFaces = o.numFaces.value_or(r.numFaces);
    r.numTVerts = o.numTVerts.value_or(r.numTVerts);
    r.numTVFaces = o.numTVFaces.value_or(r.numTVFaces);
    return r;
}

std::vector<unsigned char> MakeBlock(const CacheDesc& cache, const SampleDesc& s) {
    if (s.rawBlock)
        return *s.rawBlock;
    std::vector<unsigned char> out;
    out.reserve(BlockSize(cache, s));
    // Faces take 20 bytes each (three vertex indices, smoothing group, flags). When texture
    // vertices exist, own or shared, 12 bytes of texture face follow per face.
    if (s.faceIndex == hmf::kOwnArray) {
        for (const FaceRecord& f : s.faces) {
            for (std::uint32_t v : f.v)
                AppendU32(out, v);
            AppendU32(out, f.smGroup);
            AppendU32(out, f.flags);
        }
        if (NumTVerts(cache, s) != 0) {
            // With 2 faces and no texture faces, `own` is false and each face's vertex indices are
            // written as its texture face.
            bool own = s.tvFaces.size() == s.faces.size();
            for (std::size_t i = 0; i < s.faces.size(); ++i)
                for (int k = 0; k < 3; ++k)
                    AppendU32(out, own ? s.tvFaces[i].t[k] : s.faces[i].v[k]);
        }
    }
    // Vertices, then texture vertices, each as three floats (12 bytes), written only when the
    // sample owns that array.
    if (s.vertIndex == hmf::kOwnArray)
        for (const Point3& p : s.verts)
            AppendPoint(out, p);
    if (s.tvertIndex == hmf::kOwnArray)
        for (const Point3& p : s.tverts)
            AppendPoint(out, p);
    return out;
}

std::uint64_t SampleChunkSize(const CacheDesc& cache, const SampleDesc& sample) {
    // A FRAM chunk is the chunk header, the fixed-size record and the variable block.
    return hmf::kChunkHeaderSize + hmf::kRecordSize + BlockSize(cache, sample);
}

std::uint64_t FileFrameSize(const CacheDesc& cache) {
    // Measured by actually building the start and the end bytes, so it can never drift from
    // StartFile and FinishFile.
    ByteBuilder end;
    return StartFile(cache).Size() + FinishFile(end, cache).Size();
}

std::vector<unsigned char> FileStartBytes(const CacheDesc& cache) {
    return StartFile(cache).Take();
}

std::vector<unsigned char> BuildCacheBytes(const CacheDesc& cache) {
    ByteBuilder b = StartFile(cache);
    for (const SampleDesc& s : cache.samples)
        AppendSample(b, cache, s);
    return FinishFile(b, cache).Take();
}

std::vector<unsigned char> BuildFrameFileBytes(const CacheDesc& cache, int frame) {
    ByteBuilder b = StartFile(cache);
    // Samples with a negative index go into BuildCacheBytes' file but never into any frame file.
    for (const SampleDesc& s : cache.samples)
        if (s.index >= 0 && FrameOf(cache, s.index) == frame)
            AppendSample(b, cache, s);
    return FinishFile(b, cache).Take();
}

// One past the highest frame holding a sample; frames without samples still count. With steps 2
// and indices 0, 1, 6, the frames are 0, 0, 3, so there are 4 files.
int FrameFileCount(const CacheDesc& cache) {
    int count = 0;
    for (const SampleDesc& s : cache.samples)
        if (s.index >= 0)
            count = std::max(count, FrameOf(cache, s.index) + 1);
    return count;
}

std::wstring FrameFilePath(const std::wstring& base, int frame) {
    return FormatText(hmf::kFrameFileFormat, base, frame);
}

bool WriteCacheFile(const CacheDesc& cache, const std::wstring& path) {
    return WriteBytesToFile(path, BuildCacheBytes(cache));
}

std::vector<std::wstring> WriteFrameFiles(const CacheDesc& cache, const std::wstring& base) {
    std::vector<std::wstring> paths;
    // Stops at the first failed write and returns empty; files written earlier in the loop are not
    // removed here.
    for (int k = 0, n = FrameFileCount(cache); k < n; ++k) {
        std::wstring path = FrameFilePath(base, k);
        if (!WriteBytesToFile(path, BuildFrameFileBytes(cache, k)))
            return {};
        paths.push_back(std::move(path));
    }
    return paths;
}

CacheFileStream::CacheFileStream() = default;
CacheFileStream::~CacheFileStream() = default;

bool CacheFileStream::Open(const CacheDesc& cache, const std::wstring& path) {
    return Open(cache, BinaryOutFile::Create(path));
}

bool CacheFileStream::Open(const CacheDesc& cache, std::unique_ptr<BinaryOutFile> file) {
    // Only a pointer to `cache` is kept, so the description must outlive the stream until Finish.
    // A null file makes Open return false.
    cache_ = &cache;
    written_ = 0;
    file_ = std::move(file);
    return file_ && Put(StartFile(cache).Data());
}

bool CacheFileStream::Add(const SampleDesc& sample) {
    // The record first, then the block straight from its own buffer: a block can be hundreds
    // of megabytes, and it is held once.
    return Put(ByteBuilder().FramChunk(MakeRecord(*cache_, sample)).Data()) &&
           Put(MakeBlock(*cache_, sample));
}

bool CacheFileStream::Finish() {
    ByteBuilder end;
    // When Put fails, Close is skipped. file_ is reset either way, so any later Put returns false.
    const bool ok = Put(FinishFile(end, *cache_).Data()) && file_->Close();
    file_.reset();
    return ok;
}

bool CacheFileStream::Put(std::span<const unsigned char> bytes) {
    // written_ grows only by writes that succeeded.
    if (!file_ || !file_->Write(bytes.data(), bytes.size()))
        return false;
    written_ += bytes.size();
    return true;
}

}  // namespace cachewriter
