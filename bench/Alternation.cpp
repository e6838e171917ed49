/*
 * Measures the two sides of a comparison in alternating rounds and keeps state shared by the whole
 * run: the round count, the case-name patterns and a pending failure reason. CompareAlternately
 * calls each side's Round in turn. A Round that fails can first leave its reason through
 * FailRound, directly or through AfterDropping, and then return a non-positive value.
 * CompareAlternately then prints that reason with PrintSkip and clears it.
 */
#include "Alternation.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "PlainFile.h"

namespace bench {
namespace {

// The default number of rounds. SetRoundCount never sets it below 5, but a positive count passed
// to CompareAlternately is used as given.
int roundCount = 7;
std::vector<std::string> patterns;
// Holds the first reason FailRound received since the last clear; any later reasons are ignored
// until CompareAlternately clears it.
std::string roundFailure;

// Takes its argument by value, so sorting does not reorder the caller's vector.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // An even count averages the two middle values: {4,1,3,2} sorts to 1,2,3,4 and gives (2+3)/2 =
    // 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

int RoundCount() {
    return roundCount;
}

void SetRoundCount(int rounds) {
    roundCount = std::max(rounds, 5);
}

Measured CompareAlternately(const Comparison& c, int rounds) {
    if (rounds <= 0)
        rounds = roundCount;
    // Cleared first so that a reason left over from an earlier comparison is not printed for this
    // one.
    roundFailure.clear();
    std::vector<double> play, baseline, ratios;
    for (int r = 0; r < rounds; ++r) {
        // Swapped every round: neither side always runs on the caches the other warmed.
        double p = 0, b = 0;
        if (r % 2 == 0) {
            p = c.play();
            b = c.baseline();
        } else {
            b = c.baseline();
            p = c.play();
        }
        // A zero counts as a failure too. One failed round abandons the whole comparison, and the
        // default Measured (ratio -1) is returned.
        if (p <= 0 || b <= 0) {
            const std::string why = !roundFailure.empty()
                                        ? roundFailure
                                        : std::string("a round of the ") +
                                              (p <= 0 ? "playback" : "baseline") + " failed";
            roundFailure.clear();
            PrintSkip(c.name, why);
            return {};
        }
        play.push_back(p);
        baseline.push_back(b);
        ratios.push_back(p / b);
    }
    // The ratio is the median of the per-round ratios, not the play median over the baseline
    // median. For round ratios 1.1, 1.3 and 1.2 it prints 1.2.
    const Measured m{Median(ratios), Median(play), Median(baseline)};
    std::printf("ratio %s %.3f  (goal %s)  play %.3f ms  baseline %.3f ms\n", c.name.c_str(),
                m.ratio, c.goal.c_str(), m.playSeconds * 1e3, m.baselineSeconds * 1e3);
    std::fflush(stdout);
    return m;
}

void FailRound(const std::string& why) {
    if (roundFailure.empty())
        roundFailure = why;
}

double AfterDropping(const std::string& path, const Round& round) {
    const std::string why = EvictFromPageCache(path);
    if (why.empty())
        return round();
    FailRound("the file could not be dropped from the page cache before a round: " + why);
    return -1.0;
}

void PrintSkip(const std::string& name, const std::string& why) {
    std::printf("skip %s: %s\n", name.c_str(), why.c_str());
    std::fflush(stdout);
}

void PrintMemory(const std::string& name, double value, const std::string& goal) {
    std::printf("memory %s %.0f  (goal %s)\n", name.c_str(), value, goal.c_str());
    std::fflush(stdout);
}

bool Selected(const std::string& name) {
    if (patterns.empty())
        return true;
    // Matching is by substring, so the pattern "crowd" selects every case whose name contains it.
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& p) { return name.find(p) != std::string::npos; });
}

void SelectCases(std::vector<std::string> names) {
    patterns = std::move(names);
}

}  // namespace bench
