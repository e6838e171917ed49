// `quillstream play FILE... [--from F] [--to G] [--order forward|reverse|random[:SEED]]
// [eval options] [--json-lines [--no-hash]]`: evaluates scene frames F to G with an object per
// file in one scene, as the host does while it plays, scrubs or renders them, and sums up the
// first frame (the wait after opening the scene) apart from the frames that follow it.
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
#include "PlayOrder.h"
#include "ProgressBar.h"
#include "SessionOptions.h"
#include "host/Mesh.h"
#include "host/Platform.h"

namespace quillstream {
namespace {

struct PlayCommandOptions {
    EvalOptions eval;
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
    PlayOrder order;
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

// `object` counts from 1; 0 when the scene has one object and the column is left out.
void PrintRow(std::int64_t frame, int object, const FrameReport& r) {
    const char* changed = r.facesChanged ? "verts faces" : (r.vertsChanged ? "verts" : "-");
    char row[128];
    if (object > 0)
        std::snprintf(row, sizeof row, "%6d ", object);
    else
        row[0] = '\0';
    std::cout << row;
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

// The first frame (the files' load and its build: what a user waits for after opening the
// scene) apart from the frames after it.
struct PlaySummary {
    double msFirstFrame = 0.0;
    double msLoad = 0.0;
    std::int64_t steadyFrames = 0;  // the frames after the first
    double msPerFrame = 0.0;        // their mean, the host's calls only
    double msMedian = 0.0;
    double msP90 = 0.0;
    double wallMsPerFrame = 0.0;  // every frame, the reports included
    std::uint64_t memoryAtEnd = 0;
    std::uint64_t memoryAtMost = 0;
};

PlaySummary Summarise(EvalSession& session, std::int64_t count, double wallSeconds) {
    PlaySummary sum;
    const std::vector<double>& frames = session.FrameEvalSeconds();
    sum.msLoad = session.LoadSeconds() * 1000.0;
    sum.msFirstFrame = sum.msLoad + (frames.empty() ? 0.0 : frames.front() * 1000.0);
    if (frames.size() > 1) {
        const std::vector<double> steady(frames.begin() + 1, frames.end());
        double total = 0.0;
        for (double s : steady)
            total += s;
        sum.steadyFrames = static_cast<std::int64_t>(steady.size());
        sum.msPerFrame = total * 1000.0 / static_cast<double>(steady.size());
        sum.msMedian = Quantile(steady, 0.5) * 1000.0;
        sum.msP90 = Quantile(steady, 0.9) * 1000.0;
    }
    sum.wallMsPerFrame = wallSeconds * 1000.0 / static_cast<double>(count);
    sum.memoryAtEnd = session.LoadedMemory();
    sum.memoryAtMost = session.PeakLoadedMemory();
    return sum;
}

// A figure of the frames after the first: null when there are none.
std::string SteadyJson(const PlaySummary& sum, double ms) {
    return sum.steadyFrames > 0 ? DoubleText(ms) : "null";
}

void PrintJsonSummary(const PlaySummary& sum, std::int64_t count, int objects,
                      const PlayOrder& order, size_t failed) {
    std::cout << "{\"summary\":{\"frames\":" << count << ",\"objects\":" << objects
              << ",\"order\":\"" << PlayOrderText(order) << "\""
              << ",\"msFirstFrame\":" << DoubleText(sum.msFirstFrame)
              << ",\"msLoad\":" << DoubleText(sum.msLoad)
              << ",\"msPerFrame\":" << SteadyJson(sum, sum.msPerFrame)
              << ",\"msPerFrameMedian\":" << SteadyJson(sum, sum.msMedian)
              << ",\"msPerFrameP90\":" << SteadyJson(sum, sum.msP90)
              << ",\"wallMsPerFrame\":" << DoubleText(sum.wallMsPerFrame)
              << ",\"memoryAtEnd\":" << sum.memoryAtEnd << ",\"memoryAtMost\":" << sum.memoryAtMost
              << ",\"failedFrames\":" << failed << "}}" << std::endl;
}

void PrintTextSummary(const PlaySummary& sum, std::int64_t count, int objects,
                      const PlayOrder& order) {
    std::string what = std::to_string(count) + (count == 1 ? " frame" : " frames");
    if (objects > 1)
        what += " of " + std::to_string(objects) + " objects";
    if (order.kind == PlayOrder::Kind::Reverse)
        what += " in reverse order";
    else if (order.kind == PlayOrder::Kind::Random)
        what += " in random order (--order " + PlayOrderText(order) + " repeats it)";
    char figures[320];
    int n = std::snprintf(figures, sizeof figures, ", the first %.3f ms (%.3f ms of it loading %s)",
                          sum.msFirstFrame, sum.msLoad, objects > 1 ? "the files" : "the file");
    if (sum.steadyFrames > 0)
        n += std::snprintf(figures + n, sizeof figures - static_cast<size_t>(n),
                           ", then %.3f ms per frame (median %.3f, 90th percentile %.3f)",
                           sum.msPerFrame, sum.msMedian, sum.msP90);
    std::snprintf(figures + n, sizeof figures - static_cast<size_t>(n),
                  "; %.3f ms per frame of wall time\n", sum.wallMsPerFrame);
    std::cout << what << figures;
    std::cout << "Memory held by the cache" << (objects > 1 ? "s: " : ": ")
              << MemoryText(sum.memoryAtEnd) << " at the end, " << MemoryText(sum.memoryAtMost)
              << " at most" << std::endl;
}

// The frames whose sample could not be built, and the first such sample.
struct Failures {
    std::vector<std::int64_t> frames;
    std::int32_t index = -1;
    int object = 0;

    void Note(std::int64_t frame, const std::vector<FrameReport>& reports) {
        for (size_t i = 0; i < reports.size(); ++i) {
            if (!reports[i].Failed())
                continue;
            if (frames.empty()) {
                index = reports[i].index;
                object = static_cast<int>(i);
            }
            if (frames.empty() || frames.back() != frame)
                frames.push_back(frame);
        }
    }
};

// Prints each object's report of the frame, a line each.
void PrintFrame(std::int64_t f, const EvalSession& session, bool jsonLines, const Mesh* verts) {
    const std::vector<FrameReport>& reports = session.ObjectReports();
    const bool several = reports.size() > 1;
    for (size_t i = 0; i < reports.size(); ++i) {
        const int object = several ? static_cast<int>(i) + 1 : 0;
        if (!jsonLines) {
            PrintRow(f, object, reports[i]);
            continue;
        }
        std::string line = FrameJson(reports[i], true, i == 0 ? verts : nullptr);
        if (several)
            line.insert(1, "\"object\":" + std::to_string(object) + ",");
        std::cout << line << "\n";
    }
}

// "A.hmf", or "A.hmf (and the 3 other files)".
std::string FilesText(const EvalOptions& o) {
    if (o.files.size() <= 1)
        return o.file;
    return o.file + " (and the " + std::to_string(o.files.size() - 1) + " other files)";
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
    if (const int code =
            ResolveFrameRange(who, session, FilesText(o.eval), o.from, o.to, "play", first, last);
        code != kExitOk)
        return code;
    const std::int64_t count = last - first + 1;
    if (o.order.kind == PlayOrder::Kind::Random && count > kMaxShuffledFrames) {
        PrintError(who, "--order random plays at most " + std::to_string(kMaxShuffledFrames) +
                            " frames; these are " + std::to_string(count) +
                            " (give --from and --to)");
        return kExitUsage;
    }
    const FrameSequence frames(first, last, o.order);
    TimeValue firstTime = 0;
    TimeValue lastTime = 0;
    FrameToTime(frames.At(0), firstTime);
    FrameToTime(frames.At(count - 1), lastTime);

    const auto wallStart = std::chrono::steady_clock::now();
    const Mesh& mesh = session.EvalMesh();
    if (!o.jsonLines)
        std::cout << (session.ObjectCount() > 1 ? "object " : "")
                  << " frame  scene time  cache time   entry  built    verts    faces  changed\n";
    ProgressBar progress(platform::StderrIsTerminal(), count, "frames");
    const bool sharedTerminal = platform::StdoutIsTerminal();
    // Frames whose sample could not be built: the run goes on, and fails at its end.
    Failures failed;
    // Frames at which no object shows a sample of its cache.
    std::vector<std::int64_t> empty;
    session.BeginRun(firstTime);
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t f = frames.At(k);
        session.Evaluate(static_cast<TimeValue>(f * GetTicksPerFrame()));
        failed.Note(f, session.ObjectReports());
        const std::vector<FrameReport>& reports = session.ObjectReports();
        if (std::none_of(reports.begin(), reports.end(),
                         [](const FrameReport& r) { return r.shows; }))
            empty.push_back(f);
        if (sharedTerminal)
            progress.Clear();
        PrintFrame(f, session, o.jsonLines, o.dumpVerts ? &mesh : nullptr);
        // A line at a time, for whatever reads the output as it comes.
        std::cout << std::flush;
        progress.Update(k + 1);
    }
    session.EndRun(lastTime);
    progress.Clear();

    const PlaySummary sum =
        Summarise(session, count, Seconds(std::chrono::steady_clock::now() - wallStart));
    if (o.jsonLines)
        PrintJsonSummary(sum, count, session.ObjectCount(), o.order, failed.frames.size());
    else
        PrintTextSummary(sum, count, session.ObjectCount(), o.order);
    // Frames that show nothing are no failure of the cache, but a range that shows nothing at
    // all is not what anyone asked for: the frames given are scene frames, and a cache plays
    // from scene frame 0 (its own start frame aside) unless --frame-offset places it.
    std::sort(empty.begin(), empty.end());
    if (empty.size() == static_cast<size_t>(count)) {
        PrintError(who, "no frame from " + std::to_string(first) + " to " + std::to_string(last) +
                            " shows a sample of the cache; --from and --to are scene frames, "
                            "and a cache plays from scene frame 0 unless --frame-offset "
                            "places it");
        return kExitFailure;
    }
    if (!empty.empty())
        PrintError(who, std::string("warning: ") + (empty.size() == 1 ? "frame " : "frames ") +
                            FrameListText(empty) + (empty.size() == 1 ? " shows" : " show") +
                            " no sample of the cache (--in and --out hide what lies outside it)");
    if (failed.frames.empty())
        return kExitOk;
    std::sort(failed.frames.begin(), failed.frames.end());
    const std::string ofFile =
        session.ObjectCount() > 1 ? " of " + session.ObjectFile(failed.object) : "";
    PrintError(who, std::to_string(failed.frames.size()) + " of " + std::to_string(count) +
                        " frames could not be built (" + FrameListText(failed.frames) +
                        "): the sample of entry " + std::to_string(failed.index) + ofFile +
                        session.BuildFailureReason(failed.index, failed.object));
    return kExitFailure;
}

}  // namespace

Command AddPlayCommand(CLI::App& parent) {
    auto o = std::make_shared<PlayCommandOptions>();
    CLI::App* app = parent.add_subcommand(
        "play", "Evaluate scene frames with an object per file, as the host plays or scrubs them");
    AddEvalOptions(*app, o->eval, true);
    Whole(
        app->add_option("--from", o->from,
                        "First scene frame (default: the first that shows a sample of the cache)"));
    Whole(app->add_option("--to", o->to,
                          "Last scene frame (default: the last that shows a sample of the cache)"));
    app->add_option_function<std::string>(
           "--order",
           [o](const std::string& text) {
               if (!ParsePlayOrder(text, o->order))
                   throw CLI::ValidationError("--order", "'" + text +
                                                             "' is not forward, reverse, random or "
                                                             "random:SEED (a whole number)");
           },
           "The frames' order: forward (default), reverse, or random (random:SEED repeats a "
           "run's order)")
        ->type_name("ORDER");
    CLI::Option* lines =
        app->add_flag("--json-lines", o->jsonLines, "One JSON object per frame, then a summary");
    app->add_flag("--dump-verts", o->dumpVerts, "Every vertex of each frame's mesh, in its line")
        ->needs(lines);
    app->add_flag("--no-hash", o->noHash, "Leave the mesh hashes out of the JSON lines")
        ->needs(lines);
    return {app, [o] { return RunPlay(*o); }};
}

}  // namespace quillstream
