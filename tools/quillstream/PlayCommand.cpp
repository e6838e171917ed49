// `quillstream play FILE [--from F] [--to G] [eval options] [--json-lines]`: evaluates scene
// frames F to G in order with one object, as the host does while it plays or renders them.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "Command.h"
#include "EvalSession.h"
#include "ProgressBar.h"
#include "host/Mesh.h"
#include "host/Platform.h"

namespace quillstream {
namespace {

struct PlayCommandOptions {
    EvalOptions eval;
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
    bool jsonLines = false;
    bool dumpVerts = false;
};

std::string MemoryText(std::uint64_t bytes) {
    double kb = static_cast<double>(bytes) / 1024.0;
    char buf[64];
    if (kb >= 1024.0)
        std::snprintf(buf, sizeof buf, "%.1f MB", kb / 1024.0);
    else
        std::snprintf(buf, sizeof buf, "%.1f KB", kb);
    return buf;
}

void PrintRow(std::int64_t frame, const FrameReport& r) {
    const char* changed = r.facesChanged ? "verts faces" : (r.vertsChanged ? "verts" : "-");
    char row[128];
    std::snprintf(row, sizeof row, "%6lld %11d %11d %7d  %-5s %8d %8d  %s\n",
                  static_cast<long long>(frame), r.sceneTime, r.cacheTime, r.index,
                  r.built ? "yes" : "no", r.numVerts, r.numFaces, changed);
    std::cout << row;
}

int RunPlay(const PlayCommandOptions& o) {
    const std::string who = "quillstream play";
    if (o.from && o.to && *o.from > *o.to) {
        std::cerr << who << ": --from " << *o.from << " comes after --to " << *o.to << "\n";
        return kExitUsage;
    }
    EvalSession session(o.eval);
    if (!session.Open(who))
        return kExitFailure;

    std::int64_t first = 0;
    std::int64_t last = 0;
    const bool cacheRange = session.CacheFrameRange(first, last);
    if (!cacheRange && !(o.from && o.to)) {
        std::cerr << who << ": " << o.eval.file << " holds no samples; give --from and --to\n";
        return kExitFailure;
    }
    first = o.from.value_or(first);
    last = o.to.value_or(last);
    if (first > last) {
        std::cerr << who << ": the frames run from " << first << " to " << last
                  << " (the cache's range where not given): nothing to play\n";
        return kExitUsage;
    }
    TimeValue firstTime = 0;
    TimeValue lastTime = 0;
    if (!FrameToTime(first, firstTime) || !FrameToTime(last, lastTime)) {
        std::cerr << who << ": the frames " << first << " to " << last
                  << " lie outside the scene's time range\n";
        return kExitUsage;
    }

    const std::int64_t count = last - first + 1;
    const Mesh& mesh = session.EvalMesh();
    if (!o.jsonLines)
        std::cout << " frame  scene time  cache time   entry  built    verts    faces  changed\n";
    ProgressBar progress(platform::StderrIsTerminal(), count, "frames");
    const bool sharedTerminal = platform::StdoutIsTerminal();
    session.BeginRun(firstTime);
    for (std::int64_t f = first; f <= last; ++f) {
        const auto t = static_cast<TimeValue>(f * GetTicksPerFrame());
        const FrameReport r = session.Evaluate(t);
        if (sharedTerminal)
            progress.Clear();
        if (o.jsonLines)
            std::cout << FrameJson(r, true, o.dumpVerts ? &mesh : nullptr) << "\n";
        else
            PrintRow(f, r);
        // A line at a time, for whatever reads the output as it comes.
        std::cout << std::flush;
        progress.Update(f - first + 1);
    }
    session.EndRun(lastTime);
    progress.Clear();

    const double msPerFrame = session.EvalSeconds() * 1000.0 / static_cast<double>(count);
    if (o.jsonLines) {
        std::cout << "{\"frames\":" << count << ",\"msPerFrame\":" << DoubleText(msPerFrame)
                  << "}\n";
        return kExitOk;
    }
    char perFrame[64];
    std::snprintf(perFrame, sizeof perFrame, "%.3f", msPerFrame);
    std::cout << count << (count == 1 ? " frame, " : " frames, ") << perFrame << " ms per frame\n";
    const std::uint64_t held = session.LoadedMemory();
    std::cout << "Memory held by the cache: " << MemoryText(held) << " at the end, "
              << MemoryText(session.PeakLoadedMemory()) << " at most\n";
    return kExitOk;
}

}  // namespace

Command AddPlayCommand(CLI::App& parent) {
    auto o = std::make_shared<PlayCommandOptions>();
    CLI::App* app = parent.add_subcommand(
        "play", "Evaluate scene frames in order with one object, as the host plays them");
    AddEvalOptions(*app, o->eval);
    app->add_option("--from", o->from, "First scene frame (default: where the cache starts)");
    app->add_option("--to", o->to, "Last scene frame (default: where the cache ends)");
    CLI::Option* lines =
        app->add_flag("--json-lines", o->jsonLines, "One JSON object per frame, then a summary");
    app->add_flag("--dump-verts", o->dumpVerts, "Every vertex of each frame's mesh, in its line")
        ->needs(lines);
    return {app, [o] { return RunPlay(*o); }};
}

}  // namespace quillstream
