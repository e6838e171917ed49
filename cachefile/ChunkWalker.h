// The one walk over a cache file's chunk structure, under the load, the frame-file read, the
// check and the summary. It accepts the header, then yields the HEAD and each sample record
// (decoded, with the position and length of its array block), applying the record rules as it
// goes; every way the bytes can be refused has its own result code. The sharing rules, which
// need the whole file, are here too, for the same reason: one statement of each rule.
#pragma once

#include <cstdint>

#include "ByteSource.h"
#include "Format.h"

namespace hmf {

enum class ReadFault : std::uint8_t {
    None,
    // header
    ShortHeader,
    NotACacheFile,
    IncompatibleVersion,
    ShortExtension,
    // chunks
    ShortChunkHeader,
    BadMarker,
    UnknownTag,
    ShortHead,
    RecordBeforeHead,
    HeadRangeTooLarge,
    BadFramePath,
    // records
    ShortRecord,
    NegativeIndex,
    BadSharingIndex,
    BlockTooLong,
    BlockLayout,
    ShortBlock,
    IndexBeyondFile,
    // sharing, once every record is known
    SharesMissingSample,
    SharesItself,
    SharesSharedArray,
    SharedCountTooLarge,
    // frame files of a multi-file set
    MissingFrameFile,
    RecordOutsideFrame,
    FrameFileShort,
    // the arrays themselves
    FaceIndexOutOfRange,
    CountTooLarge,
    // a file that is not the one loaded any more (replaced, cut, rewritten)
    FileChanged,
};

// A short stable name for the fault ("short-record"), for tests, scripts and the check's JSON.
const char* FaultCode(ReadFault fault);
// A sentence saying what is wrong, for the check's findings.
const char* FaultText(ReadFault fault);

// The rules a record must meet on its own, before its block is touched.
ReadFault RecordFault(const SampleRecord& r);

// The sharing rules for one sample: every shared array comes from a sample that exists and
// holds that array itself (one hop: no chains, no sample naming itself), and the sample never
// claims more elements than its source holds. `find(index)` gives the fields of another sample
// (anything with the record's index and count fields), or null when it has no record.
struct SharingFinding {
    ReadFault fault = ReadFault::None;
    const char* array = "";  // "faces", "vertices" or "texture vertices"
    std::int32_t source = -1;
};
template <typename Sample, typename Find>
SharingFinding CheckSharing(std::int32_t self, const Sample& s, Find&& find) {
    struct Use {
        const char* array;
        std::int32_t Sample::*index;
        std::uint32_t Sample::*count;
    };
    const Use uses[] = {{"faces", &Sample::faceIndex, &Sample::numFaces},
                        {"vertices", &Sample::vertIndex, &Sample::numVerts},
                        {"texture vertices", &Sample::tvertIndex, &Sample::numTVerts}};
    for (const Use& u : uses) {
        const std::int32_t source = s.*u.index;
        if (source == kOwnArray)
            continue;
        SharingFinding f{ReadFault::None, u.array, source};
        const Sample* from = source == self ? nullptr : find(source);
        if (source == self)
            f.fault = ReadFault::SharesItself;
        else if (!from)
            f.fault = ReadFault::SharesMissingSample;
        else if (from->*u.index != kOwnArray)
            f.fault = ReadFault::SharesSharedArray;
        else if (s.*u.count > from->*u.count)
            f.fault = ReadFault::SharedCountTooLarge;
        if (f.fault != ReadFault::None)
            return f;
    }
    return {};
}

// Frames a HEAD names: its end is exclusive before version 6. A reversed range counts as its
// swap does in ticks (an end one tick before its start is one frame).
std::int64_t HeadFrames(const HeadBody& head, int version);
// Samples a HEAD names: its frames times its steps, clamped as a reader clamps them.
std::uint64_t HeadSamples(const HeadBody& head, int version);

// One more than the largest of the three indices that open each of `count` elements laid
// `stride` bytes apart (faces, texture faces); 0 for none.
std::uint64_t CornerLimit(const unsigned char* bytes, std::uint32_t count, std::uint64_t stride);

class ChunkWalker {
public:
    enum class Chunk { Head, Record, End, Fault };

    explicit ChunkWalker(ByteSource& file) : file_(file) {}

    // Reads and accepts the 470-byte header and skips the extension bytes.
    ReadFault ReadHeader();
    const FileHeader& Header() const { return header_; }

    // The next chunk, with its HEAD body or its record read. A record's block is left where
    // it is: the caller may read exactly BlockLength() bytes from Source(); the next call
    // moves past the block either way.
    Chunk Next();

    ReadFault Fault() const { return fault_; }
    std::int64_t ChunkOffset() const { return chunkOffset_; }
    const ChunkHeader& LastChunkHeader() const { return chunk_; }
    const HeadBody& Head() const { return head_; }
    const SampleRecord& Record() const { return record_; }
    std::int64_t RecordOffset() const { return chunkOffset_ + kChunkHeaderSize; }
    std::uint64_t BlockLength() const { return blockLength_; }
    ByteSource& Source() { return file_; }

    // Samples the HEAD's range gives the table; 0 when the range is more than the file could
    // hold (an end never written), and the records alone size the table.
    std::uint64_t RangeSamples() const { return rangeSamples_; }
    bool SizedFromRecords() const { return sizedFromRecords_; }

private:
    Chunk Failed(ReadFault fault) {
        fault_ = fault;
        return Chunk::Fault;
    }
    Chunk ReadHead();
    Chunk ReadRecord();

    ByteSource& file_;
    FileHeader header_;
    ChunkHeader chunk_;
    HeadBody head_;
    SampleRecord record_;
    ReadFault fault_ = ReadFault::None;
    bool headSeen_ = false;
    std::int64_t chunkOffset_ = 0;
    std::int64_t blockEnd_ = -1;  // where the last record's block ends, -1 when none is open
    std::uint64_t blockLength_ = 0;
    std::uint64_t rangeSamples_ = 0;
    std::uint64_t recordsSeen_ = 0;
    bool sizedFromRecords_ = false;
};

}  // namespace hmf
