#include "CacheCheck.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include <fmt/printf.h>
#include "ByteSource.h"
#include "Format.h"

#include "host/FormatText.h"

namespace {

// What the check keeps of a sample once its arrays have been looked at.
struct SampleFacts {
    std::wstring file;
    std::int64_t offset = 0;
    hmf::SampleRecord record;
    std::uint64_t faceVertLimit = 0;    // of its own faces
    std::uint64_t tvFaceVertLimit = 0;  // of its own texture faces
};

std::string TagText(std::uint32_t tag) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        unsigned char c = static_cast<unsigned char>(tag >> (8 * i));
        s += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    return s;
}

// One more than the largest of the three indices that open each element.
std::uint64_t LimitOf(const unsigned char* bytes, std::uint32_t count, std::uint64_t stride) {
    std::uint64_t limit = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            limit = std::max<std::uint64_t>(
                limit, std::uint64_t{hmf::LoadU32(bytes + i * stride + 4 * k)} + 1);
    return limit;
}

class Checker {
public:
    explicit Checker(CacheCheckReport& report) : report_(report) {}

    // Checks one file of the cache. `frame` >= 0: a frame file of a multi-file set, whose
    // records must all belong to that frame. Returns false when the file cannot be opened.
    bool CheckFile(const std::wstring& path, int frame);
    // The same for bytes already open, named `path`.
    void CheckSource(ByteSource& file, const std::wstring& path, int frame);
    void CheckSharing();
    void CheckMissingRecords();

    bool HeadSeen() const { return headSeen_; }
    // Whether every file checked so far was read to its END_ chunk.
    bool Complete() const { return complete_; }
    bool MultiFile() const { return (head_.flags & hmf::kFlagMultiFile) != 0; }
    // Frames of the set named by the HEAD, when that number is sane.
    std::int64_t FrameCount() const { return frames_; }
    std::int64_t Steps() const {
        return std::clamp<int>(head_.steps, hmf::kMinSteps, hmf::kMaxSteps);
    }

private:
    void Problem(std::int32_t sample, std::int64_t offset, std::string what) {
        report_.problems.push_back({file_, sample, offset, std::move(what)});
    }
    bool CheckChunks(ByteSource& file, int frame);
    void CheckHead(const hmf::HeadBody& head, std::int64_t offset);
    bool CheckRecord(ByteSource& file, std::int64_t offset, int frame);
    void CheckUse(const SampleFacts& s, std::int32_t source, const char* array, std::uint32_t count,
                  std::uint32_t sourceCount, bool owns);

    CacheCheckReport& report_;
    std::wstring file_;
    int version_ = 0;
    bool headSeen_ = false;
    bool complete_ = true;
    hmf::HeadBody head_{};
    std::int64_t frames_ = 0;
    std::int64_t samplesInRange_ = 0;
    std::map<std::int32_t, SampleFacts> samples_;
    std::vector<unsigned char> block_;
};

bool Checker::CheckFile(const std::wstring& path, int frame) {
    std::unique_ptr<FileSource> file = FileSource::Open(path);
    if (!file)
        return false;
    CheckSource(*file, path, frame);
    return true;
}

void Checker::CheckSource(ByteSource& file, const std::wstring& path, int frame) {
    file_ = path;
    unsigned char headerBytes[hmf::kHeaderSize];
    if (!file.Read(headerBytes, sizeof headerBytes)) {
        Problem(-1, 0, "shorter than a cache file header (470 bytes)");
        complete_ = false;
        return;
    }
    hmf::FileHeader header = hmf::DecodeFileHeader(headerBytes);
    if (!header.MagicMatches()) {
        Problem(-1, 0, "not a cache file: the first 16 bytes are not the cache file's mark");
        complete_ = false;
        return;
    }
    if (!header.VersionAccepted()) {
        Problem(-1, hmf::kVersionOffset,
                fmt::sprintf("incompatible version %d (needs reader version %d; this reader reads "
                             "versions %d and up that need reader version %d or less)",
                             header.version, header.readerVersion, hmf::kMinVersion,
                             hmf::kReaderVersion));
        complete_ = false;
        return;
    }
    version_ = header.version;
    if (!file.Skip(header.extensionSize)) {
        Problem(-1, hmf::kExtensionSizeOffset,
                fmt::sprintf("the %d extension bytes run past the end of the file",
                             header.extensionSize));
        complete_ = false;
        return;
    }
    if (!CheckChunks(file, frame))
        complete_ = false;
}

bool Checker::CheckChunks(ByteSource& file, int frame) {
    int recordsHere = 0;
    for (;;) {
        const std::int64_t offset = file.Position();
        unsigned char chunkBytes[hmf::kChunkHeaderSize];
        if (!file.Read(chunkBytes, sizeof chunkBytes)) {
            Problem(-1, offset, "the file ends without an END_ chunk");
            return false;
        }
        hmf::ChunkHeader chunk = hmf::DecodeChunkHeader(chunkBytes);
        if (chunk.marker != hmf::kChunkMarker) {
            Problem(-1, offset, fmt::sprintf("chunk marker %u where 65535 belongs", chunk.marker));
            return false;
        }
        if (chunk.tag == hmf::kTagEnd)
            break;
        if (chunk.tag == hmf::kTagHead) {
            unsigned char body[hmf::kHeadBodySize];
            if (!file.Read(body, sizeof body)) {
                Problem(-1, offset, "the file ends inside the HEAD chunk");
                return false;
            }
            if (headSeen_ && frame < 0) {
                Problem(-1, offset,
                        fmt::sprintf("a second HEAD chunk; a reader drops the %d samples before it",
                                     static_cast<int>(samples_.size())));
                samples_.clear();
            }
            CheckHead(hmf::DecodeHeadBody(body), offset);
        } else if (chunk.tag == hmf::kTagFram) {
            if (!headSeen_) {
                Problem(-1, offset, "a FRAM chunk before the HEAD chunk");
                return false;
            }
            if (!CheckRecord(file, offset, frame))
                return false;
            ++recordsHere;
        } else {
            Problem(-1, offset, "unknown chunk tag '" + TagText(chunk.tag) + "'");
            return false;
        }
    }
    if (frame >= 0 && recordsHere != head_.steps)
        Problem(-1, 0,
                fmt::sprintf("frame file of frame %d holds %d records, not %d", frame, recordsHere,
                             static_cast<int>(
                                 std::clamp<int>(head_.steps, hmf::kMinSteps, hmf::kMaxSteps))));
    return true;
}

void Checker::CheckHead(const hmf::HeadBody& head, std::int64_t offset) {
    if (headSeen_ &&
        (head.startFrame != head_.startFrame || head.endFrame != head_.endFrame ||
         head.fps != head_.fps || head.steps != head_.steps || head.flags != head_.flags)) {
        Problem(-1, offset, "HEAD differs from the HEAD of the first file of the set");
        return;
    }
    headSeen_ = true;
    head_ = head;
    if (head.fps < hmf::kMinFps || head.fps > hmf::kMaxFps)
        Problem(-1, offset, fmt::sprintf("frame rate %d outside 1 to 960", head.fps));
    if (head.steps < hmf::kMinSteps || head.steps > hmf::kMaxSteps)
        Problem(-1, offset, fmt::sprintf("%d steps per frame, outside 1 to 120", head.steps));
    if (head.endFrame == hmf::kEndFrameNeverWritten) {
        Problem(-1, offset, "the HEAD's end frame was never written (the save did not finish)");
        frames_ = 0;
        return;
    }
    std::int64_t frames = std::int64_t{head.endFrame} - head.startFrame;
    if (version_ >= hmf::kInclusiveEndVersion)
        frames += 1;
    if (frames < 0) {
        Problem(-1, offset,
                fmt::sprintf("end frame %d before start frame %d", head.endFrame, head.startFrame));
        frames = -frames;
    }
    const std::int64_t steps = std::clamp<int>(head.steps, hmf::kMinSteps, hmf::kMaxSteps);
    frames_ = frames;
    samplesInRange_ = frames * steps;
}

bool Checker::CheckRecord(ByteSource& file, std::int64_t offset, int frame) {
    unsigned char bytes[hmf::kRecordSize];
    if (!file.Read(bytes, sizeof bytes)) {
        Problem(-1, offset, "the file ends inside a sample record");
        return false;
    }
    SampleFacts s;
    s.file = file_;
    s.offset = offset;
    s.record = hmf::DecodeSampleRecord(bytes);
    const hmf::SampleRecord& r = s.record;
    const std::int32_t i = r.index;

    const std::uint64_t length = r.BlockLength();
    const std::uint64_t layout = hmf::LayoutLength(r.faceIndex, r.vertIndex, r.tvertIndex,
                                                   r.numFaces, r.numVerts, r.numTVerts);
    if (length > hmf::kMaxBlockLength) {
        Problem(i, offset,
                fmt::sprintf("block length %llu is 2^31 bytes or more",
                             static_cast<unsigned long long>(length)));
        return false;  // nothing after it can be found
    }
    if (file.Remaining() < length) {
        Problem(i, offset,
                fmt::sprintf("the %llu-byte block runs past the end of the file (%llu bytes left)",
                             static_cast<unsigned long long>(length),
                             static_cast<unsigned long long>(file.Remaining())));
        return false;
    }
    block_.resize(length);
    file.Read(block_.data(), length);
    ++report_.samplesChecked;

    bool ok = true;
    auto bad = [&](std::string what) {
        Problem(i, offset, std::move(what));
        ok = false;
    };
    if (i < 0)
        bad(fmt::sprintf("negative sample index %d", i));
    for (auto [name, value] : {std::pair{"face", r.faceIndex},
                               {"vertex", r.vertIndex},
                               {"texture vertex", r.tvertIndex}})
        if (value < -1)
            bad(fmt::sprintf("%s sharing index %d below -1", name, value));
    if (length != layout)
        bad(fmt::sprintf("block length %llu does not match the %llu bytes its arrays take",
                         static_cast<unsigned long long>(length),
                         static_cast<unsigned long long>(layout)));
    if (frame >= 0 && i >= 0 && i / std::max<int>(1, head_.steps) != frame)
        bad(fmt::sprintf("record of sample %d in the frame file of frame %d", i, frame));
    if (r.boundsMin[0] > r.boundsMax[0] || r.boundsMin[1] > r.boundsMax[1] ||
        r.boundsMin[2] > r.boundsMax[2])
        bad("empty bounds (a minimum above its maximum)");
    if (!ok)
        return true;

    if (samples_.count(i))
        bad(fmt::sprintf("a second record for sample %d", i));
    if (length == layout) {
        const unsigned char* p = block_.data();
        if (r.faceIndex == hmf::kOwnArray) {
            s.faceVertLimit = LimitOf(p, r.numFaces, hmf::kFaceSize);
            p += r.numFaces * hmf::kFaceSize;
            if (r.numTVerts != 0)
                s.tvFaceVertLimit = LimitOf(p, r.numFaces, hmf::kTVFaceSize);
        }
    }
    samples_[i] = std::move(s);
    return true;
}

void Checker::CheckUse(const SampleFacts& s, std::int32_t source, const char* array,
                       std::uint32_t count, std::uint32_t sourceCount, bool owns) {
    file_ = s.file;
    const std::int32_t i = s.record.index;
    if (!owns) {
        Problem(i, s.offset,
                fmt::sprintf("%s shared from sample %d, which does not hold its own %s", array,
                             source, array));
    } else if (count != sourceCount) {
        Problem(i, s.offset,
                fmt::sprintf("%u %s, but sample %d it shares them from has %u", count, array,
                             source, sourceCount));
    }
}

void Checker::CheckSharing() {
    for (const auto& [index, s] : samples_) {
        const hmf::SampleRecord& r = s.record;
        struct Use {
            const char* array;
            std::int32_t source;
            std::uint32_t hmf::SampleRecord::*count;
            std::int32_t hmf::SampleRecord::*own;
        };
        const Use uses[] = {
            {"faces", r.faceIndex, &hmf::SampleRecord::numFaces, &hmf::SampleRecord::faceIndex},
            {"vertices", r.vertIndex, &hmf::SampleRecord::numVerts, &hmf::SampleRecord::vertIndex},
            {"texture vertices", r.tvertIndex, &hmf::SampleRecord::numTVerts,
             &hmf::SampleRecord::tvertIndex}};
        for (const Use& u : uses) {
            if (u.source == hmf::kOwnArray)
                continue;
            auto found = samples_.find(u.source);
            file_ = s.file;
            if (found == samples_.end()) {
                Problem(index, s.offset,
                        fmt::sprintf("%s shared from sample %d, which has no record", u.array,
                                     u.source));
                continue;
            }
            const hmf::SampleRecord& from = found->second.record;
            CheckUse(s, u.source, u.array, r.*u.count, from.*u.count,
                     from.*u.own == hmf::kOwnArray);
        }

        // The faces the sample is built with index its vertices: they must stay inside them.
        const SampleFacts* faces = &s;
        if (r.faceIndex != hmf::kOwnArray) {
            auto found = samples_.find(r.faceIndex);
            faces = found == samples_.end() ? nullptr : &found->second;
        }
        if (!faces)
            continue;
        file_ = s.file;
        if (faces->faceVertLimit > r.numVerts)
            Problem(index, s.offset,
                    fmt::sprintf("face indices reach vertex %llu of %u vertices",
                                 static_cast<unsigned long long>(faces->faceVertLimit - 1),
                                 r.numVerts));
        if (r.numTVerts != 0 && faces->tvFaceVertLimit > r.numTVerts)
            Problem(index, s.offset,
                    fmt::sprintf("texture face indices reach texture vertex %llu of %u",
                                 static_cast<unsigned long long>(faces->tvFaceVertLimit - 1),
                                 r.numTVerts));
    }
}

void Checker::CheckMissingRecords() {
    // Listed as ranges, so a cut-off save gives one line rather than thousands.
    std::int64_t from = -1;
    auto flush = [&](std::int64_t to) {
        if (from < 0)
            return;
        Problem(-1, 0,
                from == to - 1
                    ? fmt::sprintf("no record for sample %lld", static_cast<long long>(from))
                    : fmt::sprintf("no record for samples %lld to %lld",
                                   static_cast<long long>(from), static_cast<long long>(to - 1)));
        from = -1;
    };
    std::int64_t i = 0;
    for (const auto& [index, s] : samples_) {
        if (index >= samplesInRange_)
            break;
        if (index > i && from < 0)
            from = i;
        if (index > i)
            flush(index);
        i = std::int64_t{index} + 1;
    }
    if (i < samplesInRange_) {
        from = i;
        flush(samplesInRange_);
    }
}

}  // namespace

CacheCheckReport CheckCacheFile(const std::wstring& path) {
    std::unique_ptr<FileSource> file = FileSource::Open(path);
    if (!file)
        return {};
    return CheckCache(*file, path);
}

CacheCheckReport CheckCache(ByteSource& file, const std::wstring& path) {
    CacheCheckReport report;
    report.opened = true;
    Checker checker(report);
    checker.CheckSource(file, path, -1);
    if (!checker.HeadSeen())
        return report;

    if (checker.MultiFile()) {
        // The chosen file is one frame of the set; the set is every frame the HEAD names.
        report.samplesChecked = 0;
        report.problems.clear();
        Checker set(report);
        if (path.size() < hmf::kFrameSuffixLength) {
            report.problems.push_back(
                {path, -1, 0, "a multi-file path needs four digits and \".hmf\" at its end"});
            return report;
        }
        const std::wstring base = path.substr(0, path.size() - hmf::kFrameSuffixLength);
        const std::int64_t frames = checker.FrameCount();
        if (frames * checker.Steps() > static_cast<std::int64_t>(hmf::kMaxMultiFileEntries)) {
            report.problems.push_back(
                {path, -1, 0,
                 fmt::sprintf("the HEAD names %lld frames, more than a reader allocates",
                              static_cast<long long>(frames))});
            return report;
        }
        // Missing frame files are named as runs: a set cut short gives one line, not thousands.
        int firstMissing = -1;
        std::wstring firstMissingPath;
        auto flushMissing = [&](int end) {
            if (firstMissing < 0)
                return;
            report.problems.push_back(
                {firstMissingPath, -1, 0,
                 end - firstMissing == 1
                     ? fmt::sprintf("frame file of frame %d is missing", firstMissing)
                     : fmt::sprintf("frame files of frames %d to %d are missing", firstMissing,
                                    end - 1)});
            firstMissing = -1;
        };
        for (int k = 0; k < frames; ++k) {
            std::wstring framePath = FormatText(hmf::kFrameFileFormat, base, k);
            if (set.CheckFile(framePath, k)) {
                flushMissing(k);
            } else if (firstMissing < 0) {
                firstMissing = k;
                firstMissingPath = framePath;
            }
        }
        flushMissing(static_cast<int>(frames));
        // Sharing across frame files is judged only when every file present could be read.
        if (set.Complete())
            set.CheckSharing();
        return report;
    }
    // A chunk chain that breaks leaves the rest unread: what follows would only be noise.
    if (checker.Complete()) {
        checker.CheckSharing();
        checker.CheckMissingRecords();
    }
    return report;
}
