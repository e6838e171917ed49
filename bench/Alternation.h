// Two sides of a comparison measured in turns in one process: a round of each side, then the
// next, the order swapped every round, so that a noisy stretch of the machine lands on both
// sides alike. The ratio printed is the median of the rounds' own ratios.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

// One round of one side: the seconds per frame it measured, negative when it failed.
using Round = std::function<double()>;

struct Comparison {
    std::string name;  // printed as `ratio <name> <value>`
    std::string goal;  // "<= 1.3"
    Round play;
    Round baseline;
};

// Rounds of each side (at least five); `--rounds N` on the command line sets it.
int RoundCount();
void SetRoundCount(int rounds);

struct Measured {
    double ratio = -1.0;  // negative when nothing was measured
    double playSeconds = 0.0;
    double baselineSeconds = 0.0;
};

// Runs `rounds` alternations (RoundCount() when 0) and prints
//   ratio <name> <median ratio>  (goal <goal>)  play <ms> ms  baseline <ms> ms
// with each side's median milliseconds per frame; a line saying why when a round failed.
Measured CompareAlternately(const Comparison& c, int rounds = 0);

// A round about to fail says why, for the line CompareAlternately prints ("the file could not
// be dropped from the page cache: ..."); without it the line says which side's round failed.
void FailRound(const std::string& why);
// Runs `round` once `path` was dropped from the page cache; negative, after FailRound, when it
// could not be.
double AfterDropping(const std::string& path, const Round& round);

// `skip <name>: <why>` for a comparison that cannot be measured here.
void PrintSkip(const std::string& name, const std::string& why);
// `memory <name> <value>  (goal <goal>)`.
void PrintMemory(const std::string& name, double value, const std::string& goal);

// Whether the case named `name` was asked for: every case when no names were given on the
// command line, otherwise those whose name contains one of them.
bool Selected(const std::string& name);
void SelectCases(std::vector<std::string> patterns);

}  // namespace bench
