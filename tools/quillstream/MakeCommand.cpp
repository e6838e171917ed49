// `quillstream make OUT [options]`: writes a synthetic wave cache with the project's writer,
// sample by sample, so that its memory stays about one sample whatever the cache's size.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "Command.h"
#include "InfoTextOptions.h"
#include "ProgressBar.h"
#include "cachefile/Format.h"
#include "cachewriter/CacheWriter.h"
#include "cachewriter/WaveGenerator.h"
#include "host/OutputFile.h"
#include "host/Platform.h"
#include "host/TextConvert.h"

namespace quillstream {
namespace {

struct MakeOptions {
    std::string out;
    int grid = 16;
    int frames = 48;
    int steps = 1;
    std::int32_t start = 0;
    int fps = 30;
    int version = 6;
    int readerVersion = -1;  // the file's version unless given
    bool multiFile = false;
    bool noTVerts = false;
    bool perSampleTopology = false;
    cachewriter::InfoTexts info;
};

const char* const kWho = "quillstream make";

std::filesystem::path FsPath(const std::string& utf8) {
    return std::u8string(utf8.begin(), utf8.end());
}

// A plain file, or none yet: what make may measure against the disk (anything else is refused
// when the file is opened).
bool PlainFileOrNone(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_type type =
        std::filesystem::symlink_status(FsPath(path), ec).type();
    return type == std::filesystem::file_type::regular ||
           type == std::filesystem::file_type::not_found;
}

// Writes the wave's samples in order, a file at a time, each sample made just before it is
// written: what is held is the sample being written and sample 0, whose faces and texture
// vertices the others share (their records take the counts from it).
class WaveFiles {
public:
    WaveFiles(const cachewriter::WaveOptions& wave, std::string out)
        : wave_(wave), out_(std::move(out)), cache_(cachewriter::MakeWaveHead(wave)) {
        cache_.samples.push_back(cachewriter::MakeWaveSample(wave_, 0));
        count_ = cachewriter::WaveSampleCount(wave_);
        perFile_ = wave_.multiFile ? cache_.steps : count_;
        if (wave_.multiFile) {
            base_ = out_;
            if (base_.size() >= 4 && base_.compare(base_.size() - 4, 4, ".hmf") == 0)
                base_.resize(base_.size() - 4);
        }
    }

    int SampleCount() const { return count_; }
    int FileCount() const { return count_ / perFile_; }
    std::string FilePath(int file) const {
        return wave_.multiFile ? WideToUtf8(cachewriter::FrameFilePath(WidePath(base_), file))
                               : out_;
    }

    // The bytes all files will take: every sample after the first has the same layout.
    std::uint64_t TotalBytes() const {
        const std::uint64_t rest =
            count_ > 1 ? cachewriter::SampleChunkSize(cache_, cachewriter::MakeWaveSample(wave_, 1))
                       : 0;
        return FileCount() * cachewriter::FileFrameSize(cache_) +
               cachewriter::SampleChunkSize(cache_, cache_.samples[0]) + (count_ - 1) * rest;
    }

    // Writes everything; on failure prints why and leaves no file it wrote. Each file takes its
    // name only once every file of the set is complete.
    bool Write() {
        ProgressBar bar(platform::StderrIsTerminal(), count_, "samples");
        cachewriter::CacheFileStream stream;
        std::vector<std::unique_ptr<OutputFile>> files;
        for (int i = 0; i < count_; ++i) {
            if (i % perFile_ == 0) {
                if (i > 0 && !stream.Finish())
                    return Failed(bar, *files.back());
                files.push_back(std::make_unique<OutputFile>(WidePath(FilePath(i / perFile_))));
                if (!files.back()->Open() || !stream.Open(cache_, WritingInto(*files.back())))
                    return Failed(bar, *files.back());
            }
            const bool added = i == 0 ? stream.Add(cache_.samples[0])
                                      : stream.Add(cachewriter::MakeWaveSample(wave_, i));
            if (!added)
                return Failed(bar, *files.back());
            bar.Update(i + 1);
        }
        if (!stream.Finish())
            return Failed(bar, *files.back());
        for (const std::unique_ptr<OutputFile>& file : files)
            if (!file->Commit())
                return Failed(bar, *file);
        bar.Clear();
        return true;
    }

private:
    static bool Failed(ProgressBar& bar, const OutputFile& file) {
        bar.Clear();
        PrintError(kWho, WideToUtf8(file.ErrorText()));
        return false;
    }

    cachewriter::WaveOptions wave_;
    std::string out_;
    std::string base_;
    cachewriter::CacheDesc cache_;
    int count_ = 0;
    int perFile_ = 1;
};

int RunMake(const MakeOptions& o) {
    if (!InfoTextsFit(kWho, o.info))
        return kExitUsage;
    if (std::int64_t{o.start} + o.frames > INT32_MAX) {
        PrintError(kWho, "--start plus --frames passes the largest frame number");
        return kExitUsage;
    }

    cachewriter::WaveOptions w;
    w.grid = o.grid;
    w.frames = o.frames;
    w.steps = o.steps;
    w.startFrame = o.start;
    w.fps = o.fps;
    w.version = static_cast<std::uint16_t>(o.version);
    if (o.readerVersion >= 0)
        w.readerVersion = static_cast<std::uint16_t>(o.readerVersion);
    w.multiFile = o.multiFile;
    w.textureVerts = !o.noTVerts;
    w.sharedTopology = !o.perSampleTopology;
    w.info = o.info;

    // Files readers refuse are written as asked (tests want them), with a word of warning.
    hmf::FileHeader versions;
    versions.version = w.version;
    versions.readerVersion = w.readerVersion.value_or(w.version);
    if (!versions.VersionAccepted())
        PrintError(kWho, fmt::format("warning: readers refuse version {} requiring reader "
                                     "version {}; they take version {} and later requiring "
                                     "reader version {} or earlier",
                                     versions.version, versions.readerVersion, hmf::kMinVersion,
                                     hmf::kReaderVersion));

    WaveFiles files(w, o.out);
    const std::uint64_t bytes = files.TotalBytes();
    const std::string what =
        o.multiFile ? fmt::format("{} frame files, {} to {}", files.FileCount(), files.FilePath(0),
                                  files.FilePath(files.FileCount() - 1))
                    : o.out;
    std::cout << "Writing " << what << ": " << files.SampleCount()
              << (files.SampleCount() == 1 ? " sample, " : " samples, ") << bytes << " bytes ("
              << ByteCountText(bytes) << ")" << std::endl;

    // Better to refuse now than to fill the disk and fail at the end.
    std::error_code ec;
    const std::filesystem::path dir =
        std::filesystem::absolute(FsPath(files.FilePath(0)), ec).parent_path();
    const std::filesystem::space_info space = std::filesystem::space(dir, ec);
    if (!ec && PlainFileOrNone(files.FilePath(0)) && space.available < bytes) {
        PrintError(kWho, fmt::format("{} needs {}; its disk has {} free", what,
                                     ByteCountText(bytes), ByteCountText(space.available)));
        return kExitFailure;
    }

    if (!files.Write())
        return kExitFailure;
    std::cout << "Wrote " << what << "\n";
    return kExitOk;
}

}  // namespace

Command AddMakeCommand(CLI::App& parent) {
    auto o = std::make_shared<MakeOptions>();
    CLI::App* app =
        parent.add_subcommand("make",
                              "Write a synthetic cache, a grid mesh animated by a wave, sample "
                              "by sample; prints its size first");
    app->add_option(
           "OUT", o->out,
           "The file to write; with --multi-file, OUT less its .hmf extension is the base of "
           "the frame files BASE0000.hmf, BASE0001.hmf, ...")
        ->required();
    IntRange(app->add_option("--grid", o->grid, "Vertices per side of the grid"), 2, 2048)
        ->capture_default_str();
    IntRange(app->add_option("--frames", o->frames, "Cached frames"), 1, 1000000)
        ->capture_default_str();
    IntRange(app->add_option("--steps", o->steps, "Samples per frame"), hmf::kMinSteps,
             hmf::kMaxSteps)
        ->capture_default_str();
    IntRange(app->add_option("--start", o->start, "First cached frame"), INT32_MIN, INT32_MAX)
        ->capture_default_str();
    IntRange(app->add_option("--fps", o->fps, "Frames per second of the cache"), hmf::kMinFps,
             hmf::kMaxFps)
        ->capture_default_str();
    IntRange(app->add_option("--version", o->version,
                             "Format version written (4, 5 and 6 are defined; readers take 4 "
                             "and later)"),
             0, 65535)
        ->capture_default_str();
    IntRange(app->add_option("--reader-version", o->readerVersion,
                             "Reader version the file requires (default: --version; readers "
                             "take 6 or earlier)"),
             0, 65535);
    app->add_flag("--multi-file", o->multiFile, "One file per frame");
    app->add_flag("--no-tverts", o->noTVerts, "No texture vertices or texture faces");
    app->add_flag(
        "--per-sample-topology", o->perSampleTopology,
        "Every sample stores its own faces and texture vertices (default: shared from sample 0)");
    AddInfoTextOptions(*app, o->info);
    return {app, [o] { return RunMake(*o); }};
}

}  // namespace quillstream
