// The check: the reader's chunk walk and rules, every finding kept, plus the warnings.
#include "CacheCheck.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>

#include <fmt/printf.h>
#include "ByteSource.h"
#include "ChunkWalker.h"
#include "Format.h"

#include "host/FormatText.h"

using hmf::ReadFault;

namespace {

// What the check keeps of a sample once its arrays have been looked at.
struct SampleFacts {
    // The file the record was read from; CheckSharing puts it back into file_ so that findings of
    // the cross-record pass name the right file of a multi-file set.
    std::wstring file;
    // Offset of the record's chunk, reported with every finding about this sample.
    std::int64_t offset = 0;
    hmf::SampleRecord record;
    // Both limits are one past the highest index the faces use, as CheckSharing compares them with
    // a count and prints the limit minus one; they stay zero when the sample shares its faces.
    std::uint64_t faceVertLimit = 0;    // of its own faces
    std::uint64_t tvFaceVertLimit = 0;  // of its own texture faces
};

using ULL = unsigned long long;

std::string TagText(std::uint32_t tag) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        unsigned char c = static_cast<unsigned char>(tag >> (8 * i));
        s += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    return s;
}

// The reader's fault, said with the numbers of the record or chunk concerned.
std::string FaultMessage(ReadFault fault, hmf::ChunkWalker& walk) {
    const hmf::SampleRecord& r = walk.Record();
    const hmf::FileHeader& h = walk.Header();
    // Each case adds the numbers of the header, record or chunk concerned; every other fault falls
    // back to the plain text of hmf::FaultText.
    switch (fault) {
        case ReadFault::IncompatibleVersion:
            return fmt::sprintf(
                "incompatible version %d (needs reader version %d; this reader reads versions %d "
                "and up that need reader version %d or less)",
                h.version, h.readerVersion, hmf::kMinVersion, hmf::kReaderVersion);
        case ReadFault::ShortExtension:
            return fmt::sprintf("the %d extension bytes run past the end of the file",
                                h.extensionSize);
        case ReadFault::BadMarker:
            return fmt::sprintf("chunk marker %u where 65535 belongs",
                                walk.LastChunkHeader().marker);
        case ReadFault::UnknownTag:
            return "unknown chunk tag '" + TagText(walk.LastChunkHeader().tag) + "'";
        case ReadFault::NegativeIndex:
            return fmt::sprintf("negative sample index %d", r.index);
        case ReadFault::BadSharingIndex:
            return fmt::sprintf(
                "a sharing index below -1 (faces %d, vertices %d, texture vertices "
                "%d)",
                r.faceIndex, r.vertIndex, r.tvertIndex);
        case ReadFault::BlockTooLong:
            // The lengths are passed as unsigned long long to match the %llu of the format.
            return fmt::sprintf("block length %llu is 2^31 bytes or more", ULL{r.BlockLength()});
        case ReadFault::BlockLayout:
            return fmt::sprintf("block length %llu does not match the %llu bytes its arrays take",
                                ULL{r.BlockLength()},
                                ULL{hmf::LayoutLength(r.faceIndex, r.vertIndex, r.tvertIndex,
                                                      r.numFaces, r.numVerts, r.numTVerts)});
        case ReadFault::ShortBlock:
            return fmt::sprintf(
                "the %llu-byte block runs past the end of the file (%llu bytes "
                "left)",
                ULL{r.BlockLength()}, ULL{walk.Source().Remaining()});
        default:
            return hmf::FaultText(fault);
    }
}

// Relies on the order of ReadFault: the faults from ShortRecord to IndexBeyondFile, except
// ShortRecord itself, are reported under the record's sample index and all others under -1.
bool OnRecord(ReadFault f) {
    return f >= ReadFault::ShortRecord && f <= ReadFault::IndexBeyondFile &&
           f != ReadFault::ShortRecord;
}

// True when each of the first n floats is neither infinite nor NaN; n = 0 gives true.
bool Finite(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// Walks one file or a whole frame set and keeps every problem as a finding in report_. Samples
// from every file checked go into one map, so the cross-record passes (sharing, missing records)
// run after all files are walked.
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
    std::int64_t FrameCount() const { return frames_; }

private:
    // Every finding is tagged with file_, the file being walked at that moment.
    void Find(Severity s, std::int32_t sample, std::int64_t offset, std::string code,
              std::string message) {
        report_.findings.push_back({file_, sample, offset, s, std::move(code), std::move(message)});
    }
    void Error(std::int32_t sample, std::int64_t offset, ReadFault f, std::string message) {
        Find(Severity::Error, sample, offset, hmf::FaultCode(f), std::move(message));
    }
    void Warning(std::int32_t sample, std::int64_t offset, std::string code, std::string message) {
        Find(Severity::Warning, sample, offset, std::move(code), std::move(message));
    }
    void WalkFault(hmf::ChunkWalker& walk);
    void CheckHead(const hmf::HeadBody& head, std::int64_t offset);
    void CheckRecord(hmf::ChunkWalker& walk, int frame);
    void CheckArrays(const SampleFacts& s);

    CacheCheckReport& report_;
    std::wstring file_;
    // The header version of the file last walked; HeadFrames and HeadSamples need it to count
    // frames and samples.
    int version_ = 0;
    bool headSeen_ = false;
    // Cleared by any walk fault and never set back, so one broken file of a set marks the whole
    // set incomplete.
    bool complete_ = true;
    hmf::HeadBody head_{};
    // Both stay zero until a HEAD with a written end frame is seen, which turns off the
    // missing-record and frame-file checks.
    std::int64_t frames_ = 0;
    std::int64_t samplesInRange_ = 0;
    // Ordered by sample index; CheckMissingRecords depends on walking the indices in ascending
    // order.
    std::map<std::int32_t, SampleFacts> samples_;
    // One buffer, resized for each record, holds the array bytes of the record being checked.
    std::vector<unsigned char> block_;
};

// False only when the file cannot be opened; faults inside a file that opens become findings and
// still return true.
bool Checker::CheckFile(const std::wstring& path, int frame) {
    std::unique_ptr<FileSource> file = FileSource::Open(path);
    if (!file)
        return false;
    CheckSource(*file, path, frame);
    return true;
}

void Checker::WalkFault(hmf::ChunkWalker& walk) {
    const ReadFault f = walk.Fault();
    const bool onRecord = OnRecord(f);
    // Faults up to ShortExtension in the enum's order concern the header. They are placed at the
    // field concerned: IncompatibleVersion at the version offset, ShortExtension at the extension
    // size, other header faults at 0. Later faults are placed at the chunk being read.
    const std::int64_t offset = f <= ReadFault::ShortExtension
                                    ? (f == ReadFault::IncompatibleVersion ? hmf::kVersionOffset
                                       : f == ReadFault::ShortExtension ? hmf::kExtensionSizeOffset
                                                                        : 0)
                                    : walk.ChunkOffset();
    // A fault ends the walk, so the file is marked incomplete.
    Error(onRecord ? walk.Record().index : -1, offset, f, FaultMessage(f, walk));
    complete_ = false;
}

void Checker::CheckSource(ByteSource& file, const std::wstring& path, int frame) {
    // Set before walking so that every finding from this file names it.
    file_ = path;
    hmf::ChunkWalker walk(file);
    if (walk.ReadHeader() != ReadFault::None) {
        WalkFault(walk);
        return;
    }
    version_ = walk.Header().version;
    int recordsHere = 0;
    for (;;) {
        const hmf::ChunkWalker::Chunk chunk = walk.Next();
        if (chunk == hmf::ChunkWalker::Chunk::End)
            break;
        if (chunk == hmf::ChunkWalker::Chunk::Fault) {
            WalkFault(walk);
            return;
        }
        if (chunk == hmf::ChunkWalker::Chunk::Head) {
            // Each frame file of a set has its own HEAD, so only a single file (frame < 0) is
            // warned about. There the earlier samples are cleared, as a reader drops them.
            if (headSeen_ && frame < 0) {
                Warning(-1, walk.ChunkOffset(), "second-head",
                        fmt::sprintf("a second HEAD chunk; a reader drops the %d samples before it",
                                     static_cast<int>(samples_.size())));
                samples_.clear();
            }
            CheckHead(walk.Head(), walk.ChunkOffset());
        } else {
            CheckRecord(walk, frame);
            ++recordsHere;
        }
    }
    // Steps are clamped to the allowed range the way a reader takes them, so a steps value of 0
    // expects kMinSteps records per frame file.
    const int steps = std::clamp<int>(head_.steps, hmf::kMinSteps, hmf::kMaxSteps);
    // Fewer records than steps is an error. More is only a warning, because a reader reads the
    // first steps and ignores the rest.
    if (frame >= 0 && recordsHere < steps)
        Error(-1, 0, ReadFault::FrameFileShort,
              fmt::sprintf("frame file of frame %d holds %d records, not %d", frame, recordsHere,
                           steps));
    else if (frame >= 0 && recordsHere > steps)
        Warning(-1, 0, "frame-file-extra-records",
                fmt::sprintf("frame file of frame %d holds %d records; a reader reads the first %d",
                             frame, recordsHere, steps));
}

void Checker::CheckHead(const hmf::HeadBody& head, std::int64_t offset) {
    // A HEAD that differs from the first one seen is warned about and ignored, so the first HEAD's
    // values stay in force. An identical HEAD falls through and recomputes the same counts.
    if (headSeen_ &&
        (head.startFrame != head_.startFrame || head.endFrame != head_.endFrame ||
         head.fps != head_.fps || head.steps != head_.steps || head.flags != head_.flags)) {
        Warning(-1, offset, "head-differs",
                "HEAD differs from the HEAD of the first file of the set");
        return;
    }
    headSeen_ = true;
    head_ = head;
    if (head.fps < hmf::kMinFps || head.fps > hmf::kMaxFps)
        Warning(-1, offset, "fps-out-of-range",
                fmt::sprintf("frame rate %d outside 1 to 960", head.fps));
    if (head.steps < hmf::kMinSteps || head.steps > hmf::kMaxSteps)
        Warning(-1, offset, "steps-out-of-range",
                fmt::sprintf("%d steps per frame, outside 1 to 120", head.steps));
    // Reset before the early return, so a HEAD whose end frame was never written leaves no frames
    // to check and no range for missing records.
    frames_ = 0;
    samplesInRange_ = 0;
    if (head.endFrame == hmf::kEndFrameNeverWritten) {
        Warning(-1, offset, "end-never-written",
                "the HEAD's end frame was never written (the save did not finish)");
        return;
    }
    // A reversed range is only warned about; the counts are still taken from HeadFrames and
    // HeadSamples.
    if (head.endFrame < head.startFrame)
        Warning(-1, offset, "reversed-range",
                fmt::sprintf("end frame %d before start frame %d", head.endFrame, head.startFrame));
    frames_ = hmf::HeadFrames(head, version_);
    samplesInRange_ = static_cast<std::int64_t>(hmf::HeadSamples(head, version_));
}

void Checker::CheckRecord(hmf::ChunkWalker& walk, int frame) {
    SampleFacts s;
    s.file = file_;
    s.offset = walk.ChunkOffset();
    s.record = walk.Record();
    const hmf::SampleRecord& r = s.record;
    const std::int32_t i = r.index;
    // samplesChecked counts every record walked, including one rejected below as outside its
    // frame.
    block_.resize(walk.BlockLength());
    walk.Source().Read(block_.data(), block_.size());  // the walker saw that it is there
    ++report_.samplesChecked;

    // Sample i belongs to frame i / steps, with steps taken as at least 1 to avoid dividing by
    // zero; with 4 steps, sample 9 belongs to frame 2. A record outside its frame is not kept in
    // samples_.
    if (frame >= 0 && i / std::max<int>(1, head_.steps) != frame) {
        Error(i, s.offset, ReadFault::RecordOutsideFrame,
              fmt::sprintf("record of sample %d in the frame file of frame %d", i, frame));
        return;
    }
    // A duplicate is warned about, then replaced by the assignment below, as a reader keeps the
    // last.
    if (samples_.count(i))
        Warning(i, s.offset, "duplicate-record",
                fmt::sprintf("a second record for sample %d; a reader keeps the last", i));
    // CheckArrays reads block_, which still holds this record's bytes.
    CheckArrays(s);
    // Limits are measured only on the sample's own faces. The texture faces follow the faces,
    // numFaces * kFaceSize bytes into the block.
    if (r.faceIndex == hmf::kOwnArray) {
        const unsigned char* p = block_.data();
        s.faceVertLimit = hmf::CornerLimit(p, r.numFaces, hmf::kFaceSize);
        if (r.numTVerts != 0)
            s.tvFaceVertLimit =
                hmf::CornerLimit(p + r.numFaces * hmf::kFaceSize, r.numFaces, hmf::kTVFaceSize);
    }
    samples_[i] = std::move(s);
}

// What the reader plays but is almost surely wrong.
void Checker::CheckArrays(const SampleFacts& s) {
    const hmf::SampleRecord& r = s.record;
    const std::int32_t i = r.index;
    // Empty bounds are looked for only when every coordinate is finite and the sample has
    // vertices.
    if (!Finite(r.boundsMin, 3) || !Finite(r.boundsMax, 3))
        Warning(i, s.offset, "non-finite-bounds", "bounds with a coordinate that is not finite");
    else if (r.numVerts > 0 && (r.boundsMin[0] > r.boundsMax[0] ||
                                r.boundsMin[1] > r.boundsMax[1] || r.boundsMin[2] > r.boundsMax[2]))
        Warning(i, s.offset, "empty-bounds", "empty bounds (a minimum above its maximum)");

    const unsigned char* p = block_.data();
    // The block holds faces, then texture faces when numTVerts is nonzero, then vertices, so p
    // steps over each array the sample owns.
    if (r.faceIndex == hmf::kOwnArray) {
        std::uint64_t degenerate = 0;
        std::int64_t first = -1;
        for (std::uint32_t f = 0; f < r.numFaces; ++f) {
            const unsigned char* c = p + f * hmf::kFaceSize;
            const std::uint32_t a = hmf::LoadU32(c), b = hmf::LoadU32(c + 4),
                                d = hmf::LoadU32(c + 8);
            // A face is degenerate when any two of its three corner indices are equal, as with
            // corners 5, 5, 7; all such faces are counted so that one warning covers them.
            if (a == b || b == d || a == d) {
                first = first < 0 ? f : first;
                ++degenerate;
            }
        }
        if (degenerate)
            Warning(i, s.offset, "degenerate-face",
                    fmt::sprintf("%llu degenerate faces (two corners on one vertex), the first "
                                 "face %lld",
                                 ULL{degenerate}, static_cast<long long>(first)));
        p += r.numFaces * hmf::kFaceSize;
        if (r.numTVerts != 0)
            p += r.numFaces * hmf::kTVFaceSize;
    }
    if (r.vertIndex == hmf::kOwnArray) {
        for (std::uint32_t v = 0; v < r.numVerts; ++v) {
            const float xyz[3] = {hmf::LoadF32(p + v * hmf::kVertSize),
                                  hmf::LoadF32(p + v * hmf::kVertSize + 4),
                                  hmf::LoadF32(p + v * hmf::kVertSize + 8)};
            // Stops at the first vertex that is not finite, so a sample gets at most one such
            // warning.
            if (!Finite(xyz, 3)) {
                Warning(i, s.offset, "non-finite-vertex",
                        fmt::sprintf("vertex %u has a coordinate that is not finite", v));
                break;
            }
        }
    }
}

void Checker::CheckSharing() {
    // Returns null for an index that has no kept record.
    auto find = [&](std::int32_t index) -> const hmf::SampleRecord* {
        auto found = samples_.find(index);
        return found == samples_.end() ? nullptr : &found->second.record;
    };
    for (const auto& [index, s] : samples_) {
        const hmf::SampleRecord& r = s.record;
        file_ = s.file;
        // Counts too large are reported, but the other checks of the sample still run.
        if (r.numVerts > INT_MAX || r.numFaces > INT_MAX || r.numTVerts > INT_MAX)
            Error(index, s.offset, ReadFault::CountTooLarge,
                  fmt::sprintf("%u vertices, %u faces, %u texture vertices: more than a mesh holds",
                               r.numVerts, r.numFaces, r.numTVerts));
        const hmf::SharingFinding f = hmf::CheckSharing(index, r, find);
        // A sharing fault skips the checks below for this sample, because they look up the source
        // record and its facts through find and samples_.
        if (f.fault != ReadFault::None) {
            Error(index, s.offset, f.fault,
                  fmt::sprintf("%s shared from sample %d: %s", f.array, f.source,
                               hmf::FaultText(f.fault)));
            continue;
        }
        // Fewer elements than the source holds plays, reading only the first ones.
        for (auto [array, source, count, sourceCount] :
             {std::tuple{"faces", r.faceIndex, r.numFaces, &hmf::SampleRecord::numFaces},
              std::tuple{"vertices", r.vertIndex, r.numVerts, &hmf::SampleRecord::numVerts},
              std::tuple{"texture vertices", r.tvertIndex, r.numTVerts,
                         &hmf::SampleRecord::numTVerts}}) {
            // A sample that shares 100 vertices from a source that has 120 is warned about, since
            // it plays the first 100.
            if (source != hmf::kOwnArray && count < find(source)->*sourceCount)
                Warning(index, s.offset, "shared-count-differs",
                        fmt::sprintf("%u %s, but sample %d it shares them from has %u", count,
                                     array, source, find(source)->*sourceCount));
        }

        // The faces the sample is built with index its vertices: they must stay inside them.
        const SampleFacts& faces =
            r.faceIndex == hmf::kOwnArray ? s : samples_.find(r.faceIndex)->second;
        // The limit comes from whichever sample's faces are used, its own or the source's. Faces
        // that reach index 99 give a limit of 100: fine with 100 vertices, an error with 99.
        if (faces.faceVertLimit > r.numVerts)
            Error(index, s.offset, ReadFault::FaceIndexOutOfRange,
                  fmt::sprintf("face indices reach vertex %llu of %u vertices",
                               ULL{faces.faceVertLimit - 1}, r.numVerts));
        // The texture face limit is checked only when the sample has texture vertices.
        if (r.numTVerts != 0 && faces.tvFaceVertLimit > r.numTVerts)
            Error(index, s.offset, ReadFault::FaceIndexOutOfRange,
                  fmt::sprintf("texture face indices reach texture vertex %llu of %u",
                               ULL{faces.tvFaceVertLimit - 1}, r.numTVerts));
    }
}

void Checker::CheckMissingRecords() {
    // Listed as ranges, so a cut-off save gives one line rather than thousands.
    auto gap = [&](std::int64_t from, std::int64_t to) {
        // One missing sample is named alone; a longer gap is named as a range ending at to - 1.
        Warning(-1, 0, "missing-records",
                from == to - 1
                    ? fmt::sprintf("no record for sample %lld", static_cast<long long>(from))
                    : fmt::sprintf("no record for samples %lld to %lld",
                                   static_cast<long long>(from), static_cast<long long>(to - 1)));
    };
    // With a range of 10 samples and records 0, 1 and 5, the gaps found are samples 2 to 4 and 6
    // to 9.
    std::int64_t next = 0;
    for (const auto& [index, s] : samples_) {
        // Indices at or beyond the range are not gaps, and because the map is ordered, every later
        // index is beyond it too.
        if (index >= samplesInRange_)
            break;
        if (index > next)
            gap(next, index);
        next = std::int64_t{index} + 1;
    }
    if (next < samplesInRange_)
        gap(next, samplesInRange_);
}

// Every frame file the HEAD names; missing ones are named as runs, so a set cut short gives
// one finding, not thousands.
void CheckFrameFiles(CacheCheckReport& report, const std::wstring& path, std::int64_t frames) {
    // One Checker for the whole set, so records from every frame file meet in its map for
    // CheckSharing.
    Checker set(report);
    // Strips the frame suffix from the chosen path; each frame's path is rebuilt from that base
    // with the frame number k.
    const std::wstring base = path.substr(0, path.size() - hmf::kFrameSuffixLength);
    int firstMissing = -1;
    std::wstring firstMissingPath;
    // Reports the run of missing frames from firstMissing to end - 1 as one finding and clears it.
    // With frames 3, 4 and 5 missing and frame 6 present, this reports frames 3 to 5.
    auto flushMissing = [&](int end) {
        if (firstMissing < 0)
            return;
        report.findings.push_back(
            {firstMissingPath, -1, 0, Severity::Error, hmf::FaultCode(ReadFault::MissingFrameFile),
             end - firstMissing == 1
                 ? fmt::sprintf("frame file of frame %d is missing", firstMissing)
                 : fmt::sprintf("frame files of frames %d to %d are missing", firstMissing,
                                end - 1)});
        firstMissing = -1;
    };
    for (int k = 0; k < frames; ++k) {
        std::wstring framePath = FormatText(hmf::kFrameFileFormat, base, k);
        // A frame file that opens is checked and closes any open run; one that does not open
        // starts a run or extends the current one.
        if (set.CheckFile(framePath, k)) {
            flushMissing(k);
        } else if (firstMissing < 0) {
            firstMissing = k;
            firstMissingPath = framePath;
        }
    }
    // Flushes a run of missing files that reaches the last frame.
    flushMissing(static_cast<int>(frames));
    // Sharing across frame files is judged only when every file present could be read.
    if (set.Complete())
        set.CheckSharing();
}

}  // namespace

int CacheCheckReport::Count(Severity s) const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                          [s](const CacheFinding& f) { return f.severity == s; }));
}

const char* SeverityName(Severity s) {
    return s == Severity::Error ? "error" : "warning";
}

CacheCheckReport CheckCacheFile(const std::wstring& path) {
    // A file that cannot be opened gives a default report, without the opened flag that CheckCache
    // sets.
    std::unique_ptr<FileSource> file = FileSource::Open(path);
    if (!file)
        return {};
    return CheckCache(*file, path);
}

CacheCheckReport CheckCache(ByteSource& file, const std::wstring& path) {
    CacheCheckReport report;
    report.opened = true;
    Checker checker(report);
    // Frame -1: the chosen file is checked as a single file, even when it turns out to be one
    // frame of a set.
    checker.CheckSource(file, path, -1);
    if (!checker.HeadSeen())
        return report;

    // For a set, what this first pass found is discarded and the count is reset. The chosen file
    // is one of the frame files, so CheckFrameFiles checks and counts it again.
    if (checker.MultiFile() && checker.Complete()) {
        // The chosen file is one frame of the set; the set is every frame the HEAD names.
        report.samplesChecked = 0;
        report.findings.clear();
        // CheckFrameFiles cuts the frame suffix off the path, so a path shorter than that suffix
        // is reported as BadFramePath instead.
        if (path.size() < hmf::kFrameSuffixLength) {
            report.findings.push_back({path, -1, 0, Severity::Error,
                                       hmf::FaultCode(ReadFault::BadFramePath),
                                       hmf::FaultText(ReadFault::BadFramePath)});
            return report;
        }
        CheckFrameFiles(report, path, checker.FrameCount());
        return report;
    }
    // A chunk chain that breaks leaves the rest unread: what follows would only be noise.
    if (checker.Complete()) {
        // Sharing and missing records are judged only for a single file whose chunk chain was read
        // to its end.
        checker.CheckSharing();
        checker.CheckMissingRecords();
    }
    return report;
}
