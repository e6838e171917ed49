// Large cache files for the benchmarks, written once per build folder and reused.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

constexpr int kGrid = 500;  // 500 x 500 = 250,000 vertices per sample
constexpr std::uint32_t kVerts = kGrid * kGrid;

// A version 6 single-file cache of `samples` samples: sample 0 holds the grid's faces and
// vertices, every other sample its own 250,000 vertices and the faces of sample 0. Only the
// records are written; the blocks are left as holes of the file, so a 6 GB cache costs no disk
// and its load still has to step over every block.
std::string SparseCachePath(int samples);

// The same layout with real vertex data, for reading samples back; `grid` x `grid` vertices.
std::string DenseCachePath(int samples, int grid = kGrid);

}  // namespace bench
