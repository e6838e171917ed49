// The chunk walk and the record and sharing rules.
#include "ChunkWalker.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace hmf {

namespace {

// The smallest chunk a record can take is 12 header bytes plus a 64-byte record with an empty
// block, so 76 bytes. Dividing the remaining bytes by this gives the most records the file could
// still hold: 760 bytes left allow at most 10 more.
constexpr std::uint64_t kRecordChunkSize = kChunkHeaderSize + kRecordSize;
// A HEAD may name samples the file holds no record for (a save cut short), but never more than
// this many beyond what the rest of the file could hold; a larger range is sized by the records.
constexpr std::uint64_t kHeadRangeSlack = 65536;

struct FaultName {
    const char* code;
    const char* text;
};

// The switch has a case for each enumerator, so a new fault needs its own case here. A value
// outside the enum, such as one cast from a stored byte, falls through to "unknown".
FaultName NameOf(ReadFault fault) {
    switch (fault) {
        case ReadFault::None:
            return {"none", "no fault"};
        case ReadFault::ShortHeader:
            return {"short-header", "shorter than a cache file header (470 bytes)"};
        case ReadFault::NotACacheFile:
            return {"not-a-cache-file",
                    "not a cache file: the first 16 bytes are not the cache file's mark"};
        case ReadFault::IncompatibleVersion:
            return {"incompatible-version", "a version this reader does not read"};
        case ReadFault::ShortExtension:
            return {"short-extension", "the extension bytes run past the end of the file"};
        case ReadFault::ShortChunkHeader:
            return {"short-chunk-header", "the file ends without an END_ chunk"};
        case ReadFault::BadMarker:
            return {"bad-marker", "a chunk marker other than 65535"};
        case ReadFault::UnknownTag:
            return {"unknown-tag", "a chunk tag other than HEAD, FRAM and END_"};
        case ReadFault::ShortHead:
            return {"short-head", "the file ends inside the HEAD chunk"};
        case ReadFault::RecordBeforeHead:
            return {"record-before-head", "a FRAM chunk before the HEAD chunk"};
        case ReadFault::HeadRangeTooLarge:
            return {"head-range-too-large",
                    "the HEAD names more frames or samples than a multi-file set can hold"};
        case ReadFault::BadFramePath:
            return {"bad-frame-path",
                    "a multi-file path needs four digits and \".hmf\" at its end"};
        case ReadFault::ShortRecord:
            return {"short-record", "the file ends inside a sample record"};
        case ReadFault::NegativeIndex:
            return {"negative-index", "a negative sample index"};
        case ReadFault::BadSharingIndex:
            return {"bad-sharing-index", "a sharing index below -1"};
        case ReadFault::BlockTooLong:
            return {"block-too-long", "an array block of 2^31 bytes or more"};
        case ReadFault::BlockLayout:
            return {"block-layout", "the block length differs from the bytes its arrays take"};
        case ReadFault::ShortBlock:
            return {"short-block", "the array block runs past the end of the file"};
        case ReadFault::IndexBeyondFile:
            return {"index-beyond-file", "a sample index beyond any table the file could fill"};
        case ReadFault::SharesMissingSample:
            return {"shares-missing-sample", "an array shared from a sample that has no record"};
        case ReadFault::SharesItself:
            return {"shares-itself", "an array shared from the sample itself"};
        case ReadFault::SharesSharedArray:
            return {"shares-shared-array",
                    "an array shared from a sample that does not hold it itself"};
        case ReadFault::SharedCountTooLarge:
            return {"shared-count-too-large",
                    "more elements than the sample it shares them from holds"};
        case ReadFault::MissingFrameFile:
            return {"missing-frame-file", "a frame file of the set is missing"};
        case ReadFault::RecordOutsideFrame:
            return {"record-outside-frame", "a record of another frame in a frame file"};
        case ReadFault::FrameFileShort:
            return {"frame-file-short",
                    "a frame file holds fewer records than the steps of a frame"};
        case ReadFault::FaceIndexOutOfRange:
            return {"face-index-out-of-range", "face indices reach past the sample's vertices"};
        case ReadFault::CountTooLarge:
            return {"count-too-large", "a count beyond what a mesh can hold"};
        case ReadFault::FileChanged:
            return {"file-changed", "the file has changed since it was loaded"};
    }
    return {"unknown", "unknown fault"};
}

}  // namespace

const char* FaultCode(ReadFault fault) {
    return NameOf(fault).code;
}

const char* FaultText(ReadFault fault) {
    return NameOf(fault).text;
}

// The rules are checked in order and the first one that fails is returned. An index field is
// either -1 (the block holds the array) or a sample number, so anything below -1 is refused before
// the lengths are looked at.
ReadFault RecordFault(const SampleRecord& r) {
    if (r.index < 0)
        return ReadFault::NegativeIndex;
    if (r.faceIndex < kOwnArray || r.vertIndex < kOwnArray || r.tvertIndex < kOwnArray)
        return ReadFault::BadSharingIndex;
    // BlockLength is computed in 64 bits, so four counts of up to 2^32 elements cannot wrap. Its
    // limit is checked before the layout comparison.
    const std::uint64_t length = r.BlockLength();
    if (length > kMaxBlockLength)
        return ReadFault::BlockTooLong;
    // Texture faces are counted from numTVFaces in BlockLength but from numFaces in LayoutLength,
    // so the two agree only when the counts match. With 10 own faces, 5 own texture vertices and 8
    // own vertices, both give 200+120+96+60 = 476. If numTVFaces were 9, BlockLength would be 464
    // and the record is refused.
    if (length !=
        LayoutLength(r.faceIndex, r.vertIndex, r.tvertIndex, r.numFaces, r.numVerts, r.numTVerts))
        return ReadFault::BlockLayout;
    return ReadFault::None;
}

// The span is taken in 64 bits, so an end and a start at opposite ends of the 32-bit range cannot
// overflow. From version 6, start 0 and end 9 give 10 frames; before it, start 0 and end 10 give
// 10. A zero or negative span always counts as its size plus one, so the result is never below 1.
std::int64_t HeadFrames(const HeadBody& head, int version) {
    const std::int64_t span = std::int64_t{head.endFrame} - head.startFrame;
    if (version >= kInclusiveEndVersion || span <= 0)
        return (span < 0 ? -span : span) + 1;
    return span;
}

// Steps are clamped to 1..120, so a stored 0 counts as 1 and 500 as 120. HeadFrames is never below
// 1, so the cast to unsigned is exact, and 2^32 frames times 120 still fits 64 bits.
std::uint64_t HeadSamples(const HeadBody& head, int version) {
    const int steps = std::clamp<int>(head.steps, kMinSteps, kMaxSteps);
    return static_cast<std::uint64_t>(HeadFrames(head, version)) * static_cast<unsigned>(steps);
}

namespace {

// The largest corner of `count` elements of `Words` 32-bit words each, the first three of which
// are corners: four elements at a time are 4 x Words words whose non-corners are masked out, so
// the maxima run over whole vector registers without shuffles (the compiler vectorizes the
// fixed-size loops).
template <size_t Words>
std::uint32_t LargestCorner(const unsigned char* bytes, std::uint32_t count) {
    // Each pass covers four elements of Words words. For faces (Words 5) the mask is 1,1,1,0,0
    // repeated four times, keeping only the three corner words.
    constexpr size_t kGroup = 4 * Words;
    std::uint32_t mask[kGroup];
    for (size_t j = 0; j < kGroup; ++j)
        mask[j] = j % Words < 3 ? ~0u : 0u;
    // The maxima start at 0, so a count below four leaves them at 0 and only the tail loop decides
    // the result.
    std::uint32_t best[kGroup] = {};
    const size_t groups = count / 4;
    for (size_t g = 0; g < groups; ++g) {
        std::uint32_t w[kGroup];
        std::memcpy(w, bytes + g * kGroup * 4, sizeof w);  // file order is the host's
        for (size_t j = 0; j < kGroup; ++j)
            best[j] = std::max(best[j], w[j] & mask[j]);
    }
    std::uint32_t largest = 0;
    for (std::uint32_t v : best)
        largest = std::max(largest, v);
    // The count % 4 elements left after the last whole group are read one by one, three words
    // each.
    for (size_t i = groups * 4; i < count; ++i) {
        const unsigned char* p = bytes + i * Words * 4;
        largest = std::max({largest, LoadU32(p), LoadU32(p + 4), LoadU32(p + 8)});
    }
    return largest;
}

}  // namespace

// Face strides of 20 and 12 bytes take the masked path with 5 and 3 words per element; any other
// stride is read element by element. Corners 0,1,2 and 2,3,7 give 8, the number of vertices the
// faces need. The +1 is taken in 64 bits, so a corner of 0xFFFFFFFF gives 2^32, not 0.
std::uint64_t CornerLimit(const unsigned char* bytes, std::uint32_t count, std::uint64_t stride) {
    if (count == 0)
        return 0;
    if (stride == kFaceSize)
        return std::uint64_t{LargestCorner<kFaceSize / 4>(bytes, count)} + 1;
    if (stride == kTVFaceSize)
        return std::uint64_t{LargestCorner<kTVFaceSize / 4>(bytes, count)} + 1;
    std::uint32_t largest = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* p = bytes + i * stride;
        largest = std::max({largest, LoadU32(p), LoadU32(p + 4), LoadU32(p + 8)});
    }
    return count == 0 ? 0 : std::uint64_t{largest} + 1;
}

// Each refusal is both stored in fault_ and returned. The version is judged only once the mark
// matched, which lets SummariseCache tell a foreign file from an unsupported version. On success
// the position is the first chunk.
ReadFault ChunkWalker::ReadHeader() {
    unsigned char bytes[kHeaderSize];
    if (!file_.Read(bytes, sizeof bytes))
        return fault_ = ReadFault::ShortHeader;
    header_ = DecodeFileHeader(bytes);
    if (!header_.MagicMatches())
        return fault_ = ReadFault::NotACacheFile;
    if (!header_.VersionAccepted())
        return fault_ = ReadFault::IncompatibleVersion;
    if (!file_.Skip(header_.extensionSize))
        return fault_ = ReadFault::ShortExtension;
    return ReadFault::None;
}

// Each call starts by leaving any open record block. The chunk's offset is taken before its header
// is read, which is why RecordOffset adds 12.
ChunkWalker::Chunk ChunkWalker::Next() {
    // If the caller read exactly the block, the position is already its end and no seek is made. A
    // failed seek means the block runs past the file.
    if (blockEnd_ >= 0 && file_.Position() != blockEnd_ && !file_.SeekTo(blockEnd_))
        return Failed(ReadFault::ShortBlock);
    blockEnd_ = -1;
    blockLength_ = 0;
    chunkOffset_ = file_.Position();
    unsigned char bytes[kChunkHeaderSize];
    if (!file_.Read(bytes, sizeof bytes))
        return Failed(ReadFault::ShortChunkHeader);
    chunk_ = DecodeChunkHeader(bytes);
    if (chunk_.marker != kChunkMarker)
        return Failed(ReadFault::BadMarker);
    if (chunk_.tag == kTagHead)
        return ReadHead();
    if (chunk_.tag == kTagFram)
        return ReadRecord();
    if (chunk_.tag == kTagEnd)
        return Chunk::End;
    return Failed(ReadFault::UnknownTag);
}

// Every HEAD restarts the count of records seen. The body is decoded into head_ before the range
// is judged, so Head() is still valid after HeadRangeTooLarge, which SummariseCache relies on.
ChunkWalker::Chunk ChunkWalker::ReadHead() {
    unsigned char bytes[kHeadBodySize];
    if (!file_.Read(bytes, sizeof bytes))
        return Failed(ReadFault::ShortHead);
    head_ = DecodeHeadBody(bytes);
    headSeen_ = true;
    recordsSeen_ = 0;
    const std::uint64_t samples = HeadSamples(head_, header_.version);
    if (head_.flags & kFlagMultiFile) {
        // A set's table comes from its HEAD alone, one entry per sample of every frame.
        if (samples > kMaxMultiFileEntries ||
            HeadFrames(head_, header_.version) > kMaxMultiFileFrames)
            return Failed(ReadFault::HeadRangeTooLarge);
        sizedFromRecords_ = false;
    } else {
        // A range no file of this size could fill is not allocated: the records size the table.
        // The table's count is a 32-bit int: a range past it is never narrowed into one.
        sizedFromRecords_ = samples > file_.Remaining() / kRecordChunkSize + kHeadRangeSlack ||
                            samples > static_cast<std::uint64_t>(INT32_MAX);
    }
    rangeSamples_ = sizedFromRecords_ ? 0 : samples;
    return Chunk::Head;
}

ChunkWalker::Chunk ChunkWalker::ReadRecord() {
    // Sample times and the frame rate come from the HEAD: a record before it is corrupt.
    if (!headSeen_)
        return Failed(ReadFault::RecordBeforeHead);
    unsigned char bytes[kRecordSize];
    if (!file_.Read(bytes, sizeof bytes))
        return Failed(ReadFault::ShortRecord);
    record_ = DecodeSampleRecord(bytes);
    if (const ReadFault f = RecordFault(record_); f != ReadFault::None)
        return Failed(f);
    // The remaining bytes still include the block at this point. The block is refused before any
    // of it is read if the file is shorter.
    blockLength_ = record_.BlockLength();
    if (file_.Remaining() < blockLength_)
        return Failed(ReadFault::ShortBlock);
    // The table grows only as far as the records this file could still hold justify.
    ++recordsSeen_;
    // Remaining() is measured before the block is skipped. With no HEAD range, the first record
    // and 760 bytes left, samples 0 to 10 are accepted and index 11 is refused.
    const std::uint64_t justified =
        rangeSamples_ + recordsSeen_ + file_.Remaining() / kRecordChunkSize;
    if (static_cast<std::uint64_t>(record_.index) >= justified)
        return Failed(ReadFault::IndexBeyondFile);
    // Next seeks to this position, so the caller may read the block or leave it.
    blockEnd_ = file_.Position() + static_cast<std::int64_t>(blockLength_);
    return Chunk::Record;
}

}  // namespace hmf
