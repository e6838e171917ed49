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
// Playback and a render farm reading from a network share (where FUSE can be mounted).
void RunShareCases();

struct SampleTable;
// A load of `path` to its first mesh through the loaded module, and the plain reads of the
// same bytes: seconds, negative on failure.
double ModuleFirstFrame(const std::string& path);
double PlainFirstFrame(const SampleTable& table);

}  // namespace bench
