// Cache files for the benchmarks, written once into the bench data folder and reused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

constexpr int kGrid = 500;  // 500 x 500 = 250,000 vertices per sample
constexpr std::uint32_t kVerts = kGrid * kGrid;

// The folder the caches are written to: the build's bench-data unless set (a program run where
// the build's path means nothing, as under Wine, is given one).
const std::string& DataDir();
void SetDataDir(std::string dir);

// A version 6 single-file cache of `samples` samples: sample 0 holds the grid's faces and
// vertices, every other sample its own 250,000 vertices and the faces of sample 0. Only the
// records are written; the blocks are left as holes of the file, so a 6 GB cache costs no disk
// and its load still has to step over every block.
std::string SparseCachePath(int samples);

// The same layout with real vertex data, for reading samples back; `grid` x `grid` vertices.
// `copy` names one of several files of the same content (a crowd's own caches).
std::string DenseCachePath(int samples, int grid = kGrid, int copy = 0);

// The same samples as a set of frame files, one sample each; the path of its first file.
std::string FrameFileSetPath(int samples, int grid = kGrid);

}  // namespace bench
