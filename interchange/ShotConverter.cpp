// A shot into a cache: the layout decided from the inputs and the user's settings, then the
// samples streamed through the writer.
#include "ShotConverter.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "InputKind.h"
#include "cachefile/ByteSource.h"
#include "cachefile/Format.h"
#include "host/BinaryFile.h"
#include "host/TextConvert.h"

namespace interchange {
namespace {

// How far a value stated in floating point may lie from a whole number and still be taken
// as that number (frame times are written as float seconds).
constexpr double kWholeTolerance = 1e-3;

// The tolerance grows with values above 1: 29.9999 counts as 30, 2.4 does not, and 1000.4 counts
// as 1000 because 1e-3 × 1000 allows a distance up to 1.
bool NearWhole(double value, double& whole) {
    whole = std::round(value);
    return std::abs(value - whole) <= kWholeTolerance * std::max(1.0, std::abs(value));
}

std::unique_ptr<ByteSource> OpenInput(const std::string& path, ReadStatus& status) {
    const std::string what = path + " could not be opened for reading: ";
    // A path that is not a plain file is reported with NotAFileReason's reason before any open is
    // tried.
    if (const std::string why = NotAFileReason(path); !why.empty()) {
        status = ReadStatus::Error(what + why);
        return nullptr;
    }
    std::wstring wide;
    std::unique_ptr<FileSource> file;
    // errno is cleared so that only the open attempt can supply the reason; if the path does not
    // convert or nothing set errno, the message carries no reason.
    errno = 0;
    if (Utf8ToWide(path, wide))
        file = FileSource::Open(wide);
    if (!file)
        status = ReadStatus::Error(errno != 0 ? what + std::generic_category().message(errno)
                                              : path + " could not be opened for reading");
    return file;
}

// When the open fails, the status OpenInput set is returned and the OBJ is not read.
ReadStatus ReadObjFile(const std::string& path, ObjMesh& mesh) {
    ReadStatus status;
    std::unique_ptr<ByteSource> file = OpenInput(path, status);
    return file ? ReadObj(*file, path, mesh) : status;
}

// Steps: --steps, else the PC2's frames per sample as 1/N, else one.
ReadStatus ResolveSteps(const PointCacheHeader& h, const ConvertSettings& s,
                        const std::string& name, CacheTiming& t) {
    t.steps = 1;
    t.stepsFrom = "one sample a frame";
    if (s.steps) {
        t.steps = *s.steps;
        t.stepsFrom = "--steps";
    } else if (h.framesPerSample) {
        double steps = 0;
        // A PC2 sample every 0.5 frames gives 1/0.5 = 2 steps; a sample every 2 frames gives 0.5,
        // which is not whole, and 0 frames gives infinity, which fails the same test, so both are
        // errors.
        if (!NearWhole(1.0 / *h.framesPerSample, steps) || steps < hmf::kMinSteps ||
            steps > hmf::kMaxSteps)
            return ReadStatus::Error(fmt::format(
                "{}: a sample every {} frames; a cache holds 1 to {} samples in each frame "
                "(--steps sets them)",
                name, *h.framesPerSample, hmf::kMaxSteps));
        t.steps = static_cast<int>(steps);
        t.stepsFrom = "the PC2 header";
    }
    return ReadStatus::Ok();
}

// The frame rate: --fps, else the MDD's frame times, else the default.
ReadStatus ResolveFps(const PointCacheHeader& h, const ConvertSettings& s, const std::string& name,
                      CacheTiming& t, const std::function<void(const std::string&)>& warn) {
    if (s.fps) {
        t.fps = *s.fps;
        t.fpsFrom = "--fps";
        return ReadStatus::Ok();
    }
    if (!h.secondsPerSample) {
        t.fps = kDefaultFps;
        t.fpsFrom = h.kind == PointCacheKind::Pc2 ? "the default; PC2 states none, --fps sets it"
                                                  : "the default; the MDD's frame times state "
                                                    "none, --fps sets it";
        return ReadStatus::Ok();
    }
    // One frame spans steps samples, so this needs ResolveSteps first: 1/60 s per sample at 2
    // steps gives 1 / (1/60 × 2) = 30 fps.
    const double fps = 1.0 / (*h.secondsPerSample * t.steps);
    double whole = 0;
    // A rate that is not near whole only warns and is rounded: 29.97 lies 0.03 from 30, beyond the
    // 0.02997 allowed, so it warns and 30 is written.
    if (!NearWhole(fps, whole) && warn)
        warn(fmt::format("{}: its frames are 1/{:.3f} s apart; written as {} fps", name, fps,
                         whole));
    // The range is checked on the rounded rate; a zero frame time gives infinity and is rejected
    // here.
    if (whole < hmf::kMinFps || whole > hmf::kMaxFps)
        return ReadStatus::Error(fmt::format(
            "{}: its frame times give {:.3f} fps; a cache holds {} to {} (--fps sets it)", name,
            fps, hmf::kMinFps, hmf::kMaxFps));
    t.fps = static_cast<int>(whole);
    t.fpsFrom = "the MDD's frame times";
    return ReadStatus::Ok();
}

// The start frame: --start, else the PC2's start frame or the MDD's first time.
ReadStatus ResolveStart(const PointCacheHeader& h, const ConvertSettings& s,
                        const std::string& name, CacheTiming& t) {
    // Reset first, so when neither --start nor the header states a start the result is frame 0.
    t.startFrame = 0;
    t.startFrom = "frame 0";
    std::optional<double> stated;
    if (s.start) {
        t.startFrame = *s.start;
        t.startFrom = "--start";
        return ReadStatus::Ok();
    }
    if (h.startFrame) {
        stated = *h.startFrame;
        t.startFrom = "the PC2 header";
    } else if (h.startSeconds) {
        // MDD start times are in seconds, so this needs ResolveFps first: 0.5 s at 24 fps gives
        // frame 12.
        stated = *h.startSeconds * t.fps;
        t.startFrom = "the MDD's first frame time";
    }
    if (!stated)
        return ReadStatus::Ok();
    double whole = 0;
    // The range is checked before the cast, since converting a double outside the int32 range to
    // int32 is undefined.
    if (!NearWhole(*stated, whole) || whole < std::numeric_limits<std::int32_t>::min() ||
        whole > std::numeric_limits<std::int32_t>::max())
        return ReadStatus::Error(fmt::format(
            "{}: it starts at frame {}; a cache starts at a whole frame (--start sets it)", name,
            *stated));
    t.startFrame = static_cast<std::int32_t>(whole);
    return ReadStatus::Ok();
}

// The last frame is summed in 64 bits so a start near the int32 limit cannot overflow: 7 samples
// at 2 steps make 4 frames, so from frame 10 the last is 13, which must stay below
// kEndFrameNeverWritten.
ReadStatus CheckRange(const CacheTiming& t, const std::string& name) {
    if (t.samples == 0)
        return ReadStatus::Error(name + ": holds no samples");
    // The largest frame number is the end frame of a cache whose save never finished.
    if (std::int64_t{t.startFrame} + t.Frames() - 1 >= hmf::kEndFrameNeverWritten)
        return ReadStatus::Error(
            fmt::format("{}: {} frames from frame {} pass the last frame a cache can number ({})",
                        name, t.Frames(), t.startFrame, hmf::kEndFrameNeverWritten - 1));
    return ReadStatus::Ok();
}

// endFrame is inclusive, matching the inclusive-end version written with it: start 10 with 4
// frames gives 13.
cachewriter::CacheDesc CacheHead(const CacheTiming& t, const cachewriter::InfoTexts& info) {
    cachewriter::CacheDesc cache;
    cache.version = hmf::kInclusiveEndVersion;
    cache.info = info;
    cache.startFrame = t.startFrame;
    cache.endFrame = t.EndFrame();
    cache.fps = static_cast<std::uint16_t>(t.fps);
    cache.steps = static_cast<std::uint16_t>(t.steps);
    return cache;
}

// A sequence's warnings once: the first file's that had any, with how many more files had some.
class SequenceWarnings {
public:
    // files_ counts every file that warned, but the post-increment keeps only the first such
    // file's lines.
    void Add(std::vector<std::string> fileWarnings) {
        if (!fileWarnings.empty() && files_++ == 0)
            first_ = std::move(fileWarnings);
    }
    // Each kept line gets the count of the others: if three files warned, each line ends with "; 2
    // more files of the sequence warned too".
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines = first_;
        if (files_ > 1)
            for (std::string& w : lines)
                w += fmt::format("; {} more {} of the sequence warned too", files_ - 1,
                                 files_ == 2 ? "file" : "files");
        return lines;
    }

private:
    std::int64_t files_ = 0;
    std::vector<std::string> first_;
};

// The reason is read from errno as the failed write left it, so this is called straight after the
// failure.
ReadStatus WriteFailed(const std::string& outName) {
    return ReadStatus::Error(outName +
                             " could not be written: " + std::generic_category().message(errno));
}

}  // namespace

ShotConverter::ShotConverter() = default;
ShotConverter::~ShotConverter() = default;

void ShotConverter::Warn(const std::string& line) const {
    if (onWarning)
        onWarning(line);
}

void ShotConverter::Progress(std::int64_t done) const {
    if (onProgress)
        onProgress(done, timing_.samples);
}

// A point cache reader present means the OBJ and point cache pair, as in Write; otherwise the
// sequence's files are listed.
std::vector<std::string> ShotConverter::InputFiles() const {
    if (points_)
        return {objName_, pointsName_};
    std::vector<std::string> files;
    for (const SequenceFile& f : sequence_)
        files.push_back(f.path);
    return files;
}

ReadStatus ShotConverter::OpenPointCache(const std::string& objPath, const std::string& pointsPath,
                                         const ConvertSettings& settings) {
    objName_ = objPath;
    pointsName_ = pointsPath;
    // The OBJ is read whole first, since its vertex count is needed to check the point cache.
    if (ReadStatus s = ReadObjFile(objPath, topology_); !s)
        return s;
    for (const std::string& w : ObjWarnings(topology_, objPath))
        Warn(w);
    ReadStatus status;
    pointsFile_ = OpenInput(pointsPath, status);
    if (!pointsFile_)
        return status;
    if (ReadStatus s = PointCacheReader::Open(*pointsFile_, pointsPath, points_); !s)
        return s;
    const PointCacheHeader& h = points_->Header();
    // Each sample's positions stand in for the OBJ's vertices in order, so the counts must agree
    // exactly.
    if (h.points != topology_.verts.size())
        return ReadStatus::Error(
            fmt::format("{}: {} points in each sample where {} has {} vertices", pointsPath,
                        h.points, objPath, topology_.verts.size()));
    if (h.trailingBytes != 0)
        Warn(fmt::format("{}: {} bytes after the last sample left unread", pointsPath,
                         h.trailingBytes));
    // Only the topology is used: the positions come from the point cache.
    topology_.verts = {};
    timing_.samples = h.samples;
    // The order is required: a rate from MDD frame times uses steps, and an MDD start in seconds
    // uses the rate.
    if (ReadStatus s = ResolveSteps(h, settings, pointsPath, timing_); !s)
        return s;
    if (ReadStatus s = ResolveFps(h, settings, pointsPath, timing_, onWarning); !s)
        return s;
    if (ReadStatus s = ResolveStart(h, settings, pointsPath, timing_); !s)
        return s;
    if (ReadStatus s = CheckRange(timing_, pointsPath); !s)
        return s;
    // cache_ is built only after every check has passed, so Write never sees a layout that failed
    // one.
    cache_ = CacheHead(timing_, settings.info);
    return ReadStatus::Ok();
}

ReadStatus ShotConverter::OpenSequence(const std::string& pattern,
                                       const ConvertSettings& settings) {
    if (ReadStatus s = FindSequence(pattern, sequence_); !s)
        return s;
    // One sample per file; a sequence states no timing, so only the settings or defaults apply,
    // and the start defaults to the first file's number.
    timing_.samples = static_cast<std::int64_t>(sequence_.size());
    timing_.steps = settings.steps.value_or(1);
    timing_.stepsFrom = settings.steps ? "--steps" : "one file a frame";
    timing_.fps = settings.fps.value_or(kDefaultFps);
    timing_.fpsFrom = settings.fps ? "--fps" : "the default; --fps sets it";
    timing_.startFrame =
        settings.start.value_or(static_cast<std::int32_t>(sequence_.front().number));
    timing_.startFrom = settings.start ? "--start" : "the first file's number";
    if (ReadStatus s = CheckRange(timing_, pattern); !s)
        return s;
    cache_ = CacheHead(timing_, settings.info);
    return ReadStatus::Ok();
}

ReadStatus ShotConverter::Write(std::unique_ptr<BinaryOutFile> out, const std::string& outName) {
    cachewriter::CacheFileStream stream;
    // Open writes the header from cache_; its failure and Finish's are both reported with errno's
    // reason.
    if (!stream.Open(cache_, std::move(out)))
        return WriteFailed(outName);
    ReadStatus s = points_ ? WritePointCache(stream, outName) : WriteSequence(stream, outName);
    if (!s)
        return s;
    if (!stream.Finish())
        return WriteFailed(outName);
    return ReadStatus::Ok();
}

ReadStatus ShotConverter::WritePointCache(cachewriter::CacheFileStream& stream,
                                          const std::string& outName) {
    // Sample 0 holds the topology; every later one shares it and stores its positions.
    SharedArrays shared(cache_.samples);
    // Sample 0 owns the OBJ's topology; its verts vector is refilled by NextSample on each pass.
    cachewriter::SampleDesc sample;
    sample.faces = std::move(topology_.faces);
    sample.tvFaces = std::move(topology_.tvFaces);
    sample.tverts = std::move(topology_.tverts);
    for (std::int64_t i = 0; i < timing_.samples; ++i) {
        if (ReadStatus s = points_->NextSample(sample.verts); !s)
            return s;
        sample.index = static_cast<std::int32_t>(i);
        if (!stream.Add(sample))
            return WriteFailed(outName);
        Progress(i + 1);
        // Keep moves the written arrays into cache_.samples, leaving this description's arrays
        // moved-from; NextSample refills verts on the next pass.
        shared.Keep(sample);
        // After sample 0 the description is replaced by one pointing every array at sample 0; the
        // next line then marks only the vertices as its own, so each later sample stores just its
        // positions.
        if (i == 0)
            sample = shared.Repeat(0);
        sample.vertIndex = hmf::kOwnArray;
    }
    return HoldLastFrame(stream, outName, shared);
}

// A last frame with fewer samples than the others: its later steps hold its last sample, so
// that every time within the cached range has a sample to show.
ReadStatus ShotConverter::HoldLastFrame(cachewriter::CacheFileStream& stream,
                                        const std::string& outName, const SharedArrays& shared) {
    // Fills the slots of a partial last frame: 7 samples at 2 steps make 4 frames of 8 slots, so
    // one repeat with index 7 is added, sharing the arrays held last.
    for (std::int64_t i = timing_.samples; i < timing_.Frames() * timing_.steps; ++i)
        if (!stream.Add(shared.Repeat(static_cast<std::int32_t>(i))))
            return WriteFailed(outName);
    return ReadStatus::Ok();
}

ReadStatus ShotConverter::WriteSequence(cachewriter::CacheFileStream& stream,
                                        const std::string& outName) {
    SharedArrays shared(cache_.samples);
    SequenceWarnings warnings;
    // One mesh is reused for every file of the sequence.
    ObjMesh mesh;
    for (size_t i = 0; i < sequence_.size(); ++i) {
        const std::string& path = sequence_[i].path;
        if (ReadStatus s = ReadObjFile(path, mesh); !s)
            return s;
        warnings.Add(ObjWarnings(mesh, path));
        cachewriter::SampleDesc sample;
        sample.index = static_cast<std::int32_t>(i);
        // Arrays equal to those last held are shared by index; the rest move into the sample and,
        // after Keep, become the new holders.
        shared.ShareOrTake(mesh, sample);
        if (!stream.Add(sample))
            return WriteFailed(outName);
        Progress(static_cast<std::int64_t>(i) + 1);
        shared.Keep(sample);
    }
    // Warnings are reported once, after every file is written, as SequenceWarnings collected them.
    for (const std::string& w : warnings.Lines())
        Warn(w);
    return HoldLastFrame(stream, outName, shared);
}

}  // namespace interchange
