// Google Benchmark's console table plus the side-by-side comparisons: each benchmark's real
// time per iteration is kept, and a ratio of two of them printed as `ratio <name> <value>`.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReport : public benchmark::ConsoleReporter {
public:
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
