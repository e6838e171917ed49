// `quillstream make OUT [options]`: writes a synthetic wave cache with the project's writer.
#include <cstdint>
#include <iostream>
#include <memory>

#include "Command.h"
#include "cachefile/Format.h"
#include "cachewriter/CacheWriter.h"
#include "cachewriter/WaveGenerator.h"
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
    std::string artist, project, meshName, notes;
};

// A text must fit its field with room for the terminator.
bool TextFits(const std::string& option, const std::string& text, size_t field) {
    std::wstring wide;
    if (!Utf8ToWide(text, wide)) {
        std::cerr << "quillstream make: " << option << " is not valid UTF-8\n";
        return false;
    }
    if (text.size() + 1 > field) {
        std::cerr << "quillstream make: " << option << " takes at most " << field - 1
                  << " bytes of UTF-8\n";
        return false;
    }
    return true;
}

int RunMake(const MakeOptions& o) {
    if (!TextFits("--artist", o.artist, hmf::kInfoShortTextSize) ||
        !TextFits("--project", o.project, hmf::kInfoShortTextSize) ||
        !TextFits("--mesh-name", o.meshName, hmf::kInfoShortTextSize) ||
        !TextFits("--notes", o.notes, hmf::kInfoNotesSize))
        return kExitUsage;
    if (std::int64_t{o.start} + o.frames > INT32_MAX) {
        std::cerr << "quillstream make: --start plus --frames passes the largest frame number\n";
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
    w.info = {o.artist, o.project, o.meshName, o.notes};
    cachewriter::CacheDesc cache = cachewriter::MakeWaveCache(w);

    if (!o.multiFile) {
        if (!cachewriter::WriteCacheFile(cache, WidePath(o.out))) {
            std::cerr << "quillstream make: " << o.out << " could not be written\n";
            return kExitFailure;
        }
        std::cout << "Wrote " << o.out << "\n";
        return kExitOk;
    }
    std::string base = o.out;
    if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".hmf") == 0)
        base.resize(base.size() - 4);
    std::vector<std::wstring> paths = cachewriter::WriteFrameFiles(cache, WidePath(base));
    if (paths.empty()) {
        std::cerr << "quillstream make: the frame files " << base
                  << "NNNN.hmf could not be written\n";
        return kExitFailure;
    }
    std::cout << "Wrote " << paths.size() << " frame files, " << WideToUtf8(paths.front()) << " to "
              << WideToUtf8(paths.back()) << "\n";
    return kExitOk;
}

}  // namespace

Command AddMakeCommand(CLI::App& parent) {
    auto o = std::make_shared<MakeOptions>();
    CLI::App* app =
        parent.add_subcommand("make", "Write a synthetic cache: a grid mesh animated by a wave");
    app->add_option(
           "OUT", o->out,
           "The file to write; with --multi-file, OUT less its .hmf extension is the base of "
           "the frame files BASE0000.hmf, BASE0001.hmf, ...")
        ->required();
    app->add_option("--grid", o->grid, "Vertices per side of the grid")
        ->check(CLI::Range(2, 2048))
        ->capture_default_str();
    app->add_option("--frames", o->frames, "Cached frames")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app->add_option("--steps", o->steps, "Samples per frame")
        ->check(CLI::Range(hmf::kMinSteps, hmf::kMaxSteps))
        ->capture_default_str();
    app->add_option("--start", o->start, "First cached frame")->capture_default_str();
    app->add_option("--fps", o->fps, "Frames per second of the cache")
        ->check(CLI::Range(hmf::kMinFps, hmf::kMaxFps))
        ->capture_default_str();
    app->add_option("--version", o->version, "Format version written (4, 5 and 6 are defined)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app->add_option("--reader-version", o->readerVersion,
                    "Reader version the file requires (default: --version)")
        ->check(CLI::Range(0, 65535));
    app->add_flag("--multi-file", o->multiFile, "One file per frame");
    app->add_flag("--no-tverts", o->noTVerts, "No texture vertices or texture faces");
    app->add_flag(
        "--per-sample-topology", o->perSampleTopology,
        "Every sample stores its own faces and texture vertices (default: shared from sample 0)");
    app->add_option("--artist", o->artist, "Artist text (at most 31 bytes of UTF-8)");
    app->add_option("--project", o->project, "Project/revision text (at most 31 bytes of UTF-8)");
    app->add_option("--mesh-name", o->meshName, "Mesh name text (at most 31 bytes of UTF-8)");
    app->add_option("--notes", o->notes, "Notes text (at most 319 bytes of UTF-8)");
    return {app, [o] { return RunMake(*o); }};
}

}  // namespace quillstream
