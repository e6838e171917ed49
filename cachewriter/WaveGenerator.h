// A synthetic animated cache: a square grid mesh with a travelling wave. Used by
// `quillstream make`, the benchmarks and the bundled example.
#pragma once

#include <cstdint>

#include "CacheWriter.h"

namespace cachewriter {

struct WaveOptions {
    int grid = 16;    // vertices per side (at least 2)
    int frames = 48;  // cached frames
    int steps = 1;    // samples per frame
    std::int32_t startFrame = 0;
    int fps = 30;
    std::uint16_t version = 6;
    std::optional<std::uint16_t> readerVersion;
    bool multiFile = false;
    bool textureVerts = true;
    // Shared: sample 0 holds the faces, texture faces and texture vertices, the others point at
    // it. Otherwise every sample stores its own.
    bool sharedTopology = true;
    InfoTexts info;
};

// The grid's faces: 2 (grid-1)^2 triangles, smoothing group 1, the quad diagonal hidden.
std::vector<FaceRecord> GridFaces(int grid);
// The grid's vertices at `phase` (0..1) of one wave cycle.
std::vector<Point3> WaveVerts(int grid, double phase);
// Texture vertices from the grid position, one per vertex.
std::vector<Point3> GridTVerts(int grid);

// The description of a wave cache: frames x steps samples covering one wave cycle, so that a
// repeated playback loops without a jump; the HEAD range is set for the version (end inclusive
// from version 6, exclusive before).
CacheDesc MakeWaveCache(const WaveOptions& options);

// The same cache a sample at a time, for writing caches larger than memory: the description
// without samples, the number of samples, and sample i of them.
CacheDesc MakeWaveHead(const WaveOptions& options);
int WaveSampleCount(const WaveOptions& options);
SampleDesc MakeWaveSample(const WaveOptions& options, int i);

}  // namespace cachewriter
