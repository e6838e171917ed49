// `quillstream stats FILE` and `quillstream dump FILE`: one object loads FILE as a scene load
// does; stats prints its cache's statistics text, dump what the published DumpAll prints.
#include <iostream>
#include <memory>
#include <string>

#include "Command.h"
#include "SessionOptions.h"
#include "embedding/Published.h"
#include "host/FunctionPublishing.h"
#include "host/Object.h"
#include "host/TextConvert.h"
#include "host/core/Host.h"
#include "plugin/QuillstreamDiagnostics.h"

namespace quillstream {
namespace {

// Owned through a shared_ptr that the command's run closure captures, so the parsed values live
// from parsing until the command runs.
struct ReportOptions {
    EvalOptions eval;
};

// Only FILE and the two rate options are added, not the time and parameter options AddEvalOptions
// adds, so stats and dump load with the EvalOptions defaults for everything else.
void AddReportOptions(CLI::App& app, EvalOptions& o) {
    app.add_option("FILE", o.file, "The .hmf file (any file of a multi-file set)")->required();
    // The upper bound is the ticks per second, so a frame is never shorter than one tick; at 30
    // the help's 4800/N gives 160 ticks a frame.
    IntRange(app.add_option("--scene-fps", o.sceneFps,
                            "Scene frames per second; a frame is 4800/N ticks"),
             1, TIME_TICKSPERSEC)
        ->capture_default_str();
    app.add_flag("--no-maintain-frame-rate", o.noMaintainFrameRate,
                 "Play the cache at the scene's frame rate whatever rate its file states");
}

// Open is given the command name for its messages; when it fails nothing is printed here and the
// exit code is kExitFailure.
int RunStats(const ReportOptions& o) {
    EvalSession session(o.eval);
    if (!session.Open("quillstream stats"))
        return kExitFailure;
    std::cout << WideToUtf8(session.Diagnostics()->StatsText()) << "\n";
    return kExitOk;
}

int RunDump(const ReportOptions& o) {
    const std::string who = "quillstream dump";
    EvalSession session(o.eval);
    if (!session.Open(who))
        return kExitFailure;
    // A missing Quillstream interface and an interface without DumpAll end in the same error
    // below.
    FPInterface* fp = FindPublishedInterface(*session.Class(), *session.Object(), L"Quillstream");
    const FunctionID dumpAll = fp ? fp->GetDesc()->FindFn(L"DumpAll") : FP_NO_FUNCTION;
    if (dumpAll == FP_NO_FUNCTION) {
        std::cerr << who << ": the plug-in publishes no DumpAll function\n";
        return kExitFailure;
    }
    // What the listener receives from here on is the dump, for standard output alone.
    hostcore::Host& host = hostcore::Host::Get();
    // Stops the stderr echo main set up, so the dump reaches standard output only and is not also
    // printed to stderr.
    host.SetListenerEcho(nullptr);
    // Only the text appended after this mark is printed, so whatever the load wrote to the
    // listener earlier is left out.
    const size_t before = host.ListenerText().size();
    FPValue result;
    // The returned value is not read: the dump is what the call writes to the listener.
    fp->Invoke(dumpAll, host.Time(), result, nullptr);
    std::cout << WideToUtf8(host.ListenerText().substr(before));
    return kExitOk;
}

}  // namespace

Command AddStatsCommand(CLI::App& parent) {
    auto o = std::make_shared<ReportOptions>();
    CLI::App* app = parent.add_subcommand(
        "stats", "Load a cache into one object and print its statistics text");
    AddReportOptions(*app, o->eval);
    return {app, [o] { return RunStats(*o); }};
}

Command AddDumpCommand(CLI::App& parent) {
    auto o = std::make_shared<ReportOptions>();
    CLI::App* app = parent.add_subcommand(
        "dump", "Load a cache into one object and print the dump of every cache (DumpAll)");
    AddReportOptions(*app, o->eval);
    return {app, [o] { return RunDump(*o); }};
}

}  // namespace quillstream
