// The groups of playback comparisons qs_play_bench runs, each printing its `ratio` lines.
#pragma once

#include <string>

namespace bench {

struct PlaySize {
    const char* name;  // "250k", "1m"
    int grid;
    int samples;  // of the benchmark cache: as few as give a steady median
    int frames;   // played per round
};
inline constexpr PlaySize kPlaySizes[] = {{"250k", 500, 40, 38}, {"1m", 1000, 12, 30}};

// Steady playback forward (render, interpolated, against pread alone), scrubbing back and at
// random, and how the per-frame cost grows from 250k to 1m vertices.
void RunSteadyCases();
// From the load of the file to the first built mesh.
void RunFirstFrameCases();
// Forward playback of a file the page cache does not hold.
void RunColdCases();
// Hundreds of small objects, each on its own cache or sharing twenty.
void RunCrowdCases();
// A set of frame files, one per frame.
void RunFrameFileCases();
// The heap at playback's peak (glibc only).
void RunPeakCases();

}  // namespace bench
