// `quillstream play FILE [--from F] [--to G] [eval options] [--json-lines [--no-hash]]`: evaluates
// scene frames F to G in order with one object, as the host does while it plays or renders them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    bool noHash = false;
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
                  r.built ? "yes" : (r.Failed() ? "FAIL" : "no"), r.numVerts, r.numFaces, changed);
    std::cout << row;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The share `q` (0..1) of the sorted values at or below the result, as a nearest rank.
double Quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(values.size())));
    return values[rank == 0 ? 0 : rank - 1];
}

struct PlaySummary {
    double msPerFrame = 0.0;  // the host's calls only
    double msMedian = 0.0;
    double msP90 = 0.0;
    double wallMsPerFrame = 0.0;  // everything, the reports included
    std::uint64_t memoryAtEnd = 0;
    std::uint64_t memoryAtMost = 0;
};

PlaySummary Summarise(EvalSession& session, std::int64_t count, double wallSeconds) {
    PlaySummary sum;
    const auto frames = static_cast<double>(count);
    sum.msPerFrame = session.EvalSeconds() * 1000.0 / frames;
    sum.msMedian = Quantile(session.FrameEvalSeconds(), 0.5) * 1000.0;
    sum.msP90 = Quantile(session.FrameEvalSeconds(), 0.9) * 1000.0;
    sum.wallMsPerFrame = wallSeconds * 1000.0 / frames;
    sum.memoryAtEnd = session.LoadedMemory();
    sum.memoryAtMost = session.PeakLoadedMemory();
    return sum;
}

int RunPlay(PlayCommandOptions& o) {
    const std::string who = "quillstream play";
    // Hashing a large mesh costs more than building it: only the JSON lines carry hashes.
    o.eval.hashes = o.jsonLines && !o.noHash;
    EvalSession session(o.eval);
    if (!session.Open(who))
        return kExitFailure;

    std::int64_t first = 0;
    std::int64_t last = 0;
    TimeValue firstTime = 0;
    TimeValue lastTime = 0;
    if (const int code =
            ResolveFrameRange(who, session, o.eval.file, o.from, o.to, "play", first, last);
        code != kExitOk)
        return code;
    FrameToTime(first, firstTime);
    FrameToTime(last, lastTime);

    const std::int64_t count = last - first + 1;
    const auto wallStart = std::chrono::steady_clock::now();
    const Mesh& mesh = session.EvalMesh();
    if (!o.jsonLines)
        std::cout << " frame  scene time  cache time   entry  built    verts    faces  changed\n";
    ProgressBar progress(platform::StderrIsTerminal(), count, "frames");
    const bool sharedTerminal = platform::StdoutIsTerminal();
    // Frames whose sample could not be built: the run goes on, and fails at its end.
    std::vector<std::int64_t> failed;
    std::int32_t firstFailedIndex = -1;
    session.BeginRun(firstTime);
    for (std::int64_t f = first; f <= last; ++f) {
        const auto t = static_cast<TimeValue>(f * GetTicksPerFrame());
        const FrameReport r = session.Evaluate(t);
        if (r.Failed()) {
            failed.push_back(f);
            if (firstFailedIndex < 0)
                firstFailedIndex = r.index;
        }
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

    const PlaySummary sum =
        Summarise(session, count, Seconds(std::chrono::steady_clock::now() - wallStart));
    if (o.jsonLines) {
        std::cout << "{\"summary\":{\"frames\":" << count
                  << ",\"msPerFrame\":" << DoubleText(sum.msPerFrame)
                  << ",\"msPerFrameMedian\":" << DoubleText(sum.msMedian)
                  << ",\"msPerFrameP90\":" << DoubleText(sum.msP90)
                  << ",\"wallMsPerFrame\":" << DoubleText(sum.wallMsPerFrame)
                  << ",\"memoryAtEnd\":" << sum.memoryAtEnd
                  << ",\"memoryAtMost\":" << sum.memoryAtMost
                  << ",\"failedFrames\":" << failed.size() << "}}" << std::endl;
    } else {
        char figures[256];
        std::snprintf(figures, sizeof figures,
                      "%.3f ms per frame (median %.3f, 90th percentile %.3f); %.3f ms per frame "
                      "of wall time\n",
                      sum.msPerFrame, sum.msMedian, sum.msP90, sum.wallMsPerFrame);
        std::cout << count << (count == 1 ? " frame, " : " frames, ") << figures;
        std::cout << "Memory held by the cache: " << MemoryText(sum.memoryAtEnd) << " at the end, "
                  << MemoryText(sum.memoryAtMost) << " at most" << std::endl;
    }
    if (failed.empty())
        return kExitOk;
    PrintError(who, std::to_string(failed.size()) + " of " + std::to_string(count) +
                        " frames could not be built (" + FrameListText(failed) +
                        "): the sample of entry " + std::to_string(firstFailedIndex) +
                        session.BuildFailureReason(firstFailedIndex));
    return kExitFailure;
}

}  // namespace

Command AddPlayCommand(CLI::App& parent) {
    auto o = std::make_shared<PlayCommandOptions>();
    CLI::App* app = parent.add_subcommand(
        "play", "Evaluate scene frames in order with one object, as the host plays them");
    AddEvalOptions(*app, o->eval);
    app->add_option("--from", o->from,
                    "First scene frame (default: the first that shows a sample of the cache)");
    app->add_option("--to", o->to,
                    "Last scene frame (default: the last that shows a sample of the cache)");
    CLI::Option* lines =
        app->add_flag("--json-lines", o->jsonLines, "One JSON object per frame, then a summary");
    app->add_flag("--dump-verts", o->dumpVerts, "Every vertex of each frame's mesh, in its line")
        ->needs(lines);
    app->add_flag("--no-hash", o->noHash, "Leave the mesh hashes out of the JSON lines")
        ->needs(lines);
    return {app, [o] { return RunPlay(*o); }};
}

}  // namespace quillstream
