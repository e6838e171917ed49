// Google Benchmark's console table plus the side-by-side comparisons: each benchmark's real
// time per iteration is kept, and a ratio of two of them printed as `ratio <name> <value>`.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/Platform.h"

namespace bench {

// Whether the table is coloured: as --benchmark_color says, and by default ("auto") only when
// the output is a terminal. A reporter of our own is not given the library's choice, and its
// escapes in a file would glue to the comparison lines. Read before benchmark::Initialize,
// which takes its flags out of the arguments.
inline bool ColorOutput(int argc, char** argv) {
    constexpr std::string_view kFlag = "--benchmark_color=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, kFlag.size()) != kFlag)
            continue;
        const std::string_view value = arg.substr(kFlag.size());
        if (value == "false" || value == "no" || value == "off" || value == "0")
            return false;
        if (value == "true" || value == "yes" || value == "on" || value == "1")
            return true;
    }
    return platform::StdoutIsTerminal();
}

class RatioReport : public benchmark::ConsoleReporter {
public:
    explicit RatioReport(bool color) : ConsoleReporter(color ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                seconds_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }

    // Prints `ratio <name> <a/b>` with its goal, when both benchmarks ran.
    void Ratio(const char* name, const char* a, const char* b, const char* goal) const {
        auto x = seconds_.find(a), y = seconds_.find(b);
        if (x != seconds_.end() && y != seconds_.end())
            std::printf("ratio %s %.3f  (goal %s)\n", name, x->second / y->second, goal);
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace bench
