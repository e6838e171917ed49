// Playback through the loaded plug-in module, as `quillstream play` plays (the module loaded,
// its objects created through the class descriptor, the meshes requested as a render requests
// them, the samples read on demand and released after each rendered frame), next to the plainest
// loops doing the same reads. Both sides run in turns in this process and each ratio is the
// median of the rounds' ratios (see Alternation.h); each case's file says what it compares.
//
//   qs_play_bench [--rounds N] [--data DIR] [CASE...]
//
// CASE picks the comparisons whose names contain it ("1m", "scrub", "crowd"); all by default.
// DIR is where the benchmark caches are written on first use (the build's bench-data).
// Prints one line per comparison: `ratio <name> <value>  (goal ...)` with both sides' median
// milliseconds per frame, `memory <name> <bytes>`, or `skip <name>: <why>`.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "Alternation.h"
#include "BenchCaches.h"
#include "PlayCases.h"
#include "host/core/Host.h"

namespace {

bool ParseArguments(int argc, char** argv) {
    std::vector<std::string> cases;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--rounds" || arg == "--data") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--data")
                bench::SetDataDir(value);
            else
                bench::SetRoundCount(std::atoi(value.c_str()));
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            cases.push_back(arg);
        }
    }
    bench::SelectCases(cases);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!ParseArguments(argc, argv)) {
        std::fprintf(stderr, "usage: qs_play_bench [--rounds N] [--data DIR] [CASE...]\n");
        return 2;
    }
    hostcore::Host::Get().Reset();
    hostcore::Host::Get().SetRecordPromptEvents(false);
    std::printf("medians of %d alternated rounds (at least 5)\n", bench::RoundCount());
    try {
        bench::RunSteadyCases();
        bench::RunFirstFrameCases();
        bench::RunFrameFileCases();
        bench::RunCrowdCases();
        bench::RunColdCases();
        bench::RunPeakCases();
#ifdef QS_SHARE_CASES
        bench::RunShareCases();
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qs_play_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
