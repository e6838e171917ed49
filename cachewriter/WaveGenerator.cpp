// The synthetic wave cache.
#include "WaveGenerator.h"

#include <algorithm>
#include <cmath>

namespace cachewriter {
namespace {

constexpr float kGridSize = 100.0f;  // edge length in scene units
constexpr std::uint32_t kSmoothingGroup = 1;
constexpr std::uint32_t kEdgesAB = 0x3;  // host face flags: first two edges visible

}  // namespace

// Grid points are numbered row by row, n per row, and each cell splits into the triangles a-b-d
// and d-c-a. Grid 3 gives 8 faces, the first cell using a=0, b=1, c=3, d=4. Grids below 2 give no
// faces.
std::vector<FaceRecord> GridFaces(int grid) {
    std::vector<FaceRecord> faces;
    if (grid < 2)
        return faces;
    auto n = static_cast<std::uint32_t>(grid);
    faces.reserve(2 * (n - 1) * (n - 1));
    for (std::uint32_t y = 0; y + 1 < n; ++y) {
        for (std::uint32_t x = 0; x + 1 < n; ++x) {
            std::uint32_t a = y * n + x, b = a + 1, c = a + n, d = c + 1;
            faces.push_back({{a, b, d}, kSmoothingGroup, kEdgesAB});
            faces.push_back({{d, c, a}, kSmoothingGroup, kEdgesAB});
        }
    }
    return faces;
}

std::vector<Point3> WaveVerts(int grid, double phase) {
    std::vector<Point3> verts;
    if (grid < 2)
        return verts;
    verts.reserve(static_cast<std::size_t>(grid) * static_cast<std::size_t>(grid));
    // With grid 3 the cell is 50 units, so x and y take -50, 0 and 50, centred on the origin.
    const double cell = kGridSize / (grid - 1);
    for (int y = 0; y < grid; ++y) {
        for (int x = 0; x < grid; ++x) {
            double px = x * cell - kGridSize / 2, py = y * cell - kGridSize / 2;
            double r = std::sqrt(px * px + py * py);
            // A radial sine of amplitude 5. The phase moves it through one full period as it goes
            // from 0 to 1.
            double z = 5.0 * std::sin(r * 0.15 - phase * 2.0 * 3.14159265358979);
            verts.push_back(
                {static_cast<float>(px), static_cast<float>(py), static_cast<float>(z)});
        }
    }
    return verts;
}

std::vector<Point3> GridTVerts(int grid) {
    std::vector<Point3> tverts;
    if (grid < 2)
        return tverts;
    tverts.reserve(static_cast<std::size_t>(grid) * static_cast<std::size_t>(grid));
    // UVs in 0..1 in the same row-major order as WaveVerts, so each face's vertex indices also
    // serve as its texture face indices.
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < grid; ++x)
            tverts.push_back(
                {static_cast<float>(x) / (grid - 1), static_cast<float>(y) / (grid - 1), 0.0f});
    return tverts;
}

CacheDesc MakeWaveHead(const WaveOptions& o) {
    CacheDesc c;
    c.version = o.version;
    c.readerVersion = o.readerVersion;
    c.info = o.info;
    const int frames = std::max(1, o.frames);
    c.startFrame = o.startFrame;
    // Frames below 1 count as 1. For versions at or above kInclusiveEndVersion the end is
    // inclusive: startFrame 10 with 5 frames gives 14, otherwise 15.
    c.endFrame = o.startFrame + frames - (o.version >= hmf::kInclusiveEndVersion ? 1 : 0);
    c.fps = static_cast<std::uint16_t>(o.fps);
    c.steps = static_cast<std::uint16_t>(std::max(1, o.steps));
    c.multiFile = o.multiFile;
    return c;
}

int WaveSampleCount(const WaveOptions& o) {
    return std::max(1, o.frames) * std::max(1, o.steps);
}

SampleDesc MakeWaveSample(const WaveOptions& o, int i) {
    SampleDesc s;
    s.index = i;
    // Phase is i over the sample count: 4 samples get 0, 0.25, 0.5 and 0.75, so the last does not
    // repeat the first.
    s.verts = WaveVerts(o.grid, static_cast<double>(i) / WaveSampleCount(o));
    // With shared topology only sample 0 owns faces and texture vertices; later samples point at
    // index 0 and keep only their own vertices.
    if (i == 0 || !o.sharedTopology) {
        s.faces = GridFaces(o.grid);
        if (o.textureVerts)
            s.tverts = GridTVerts(o.grid);
    } else {
        s.faceIndex = 0;
        if (o.textureVerts)
            s.tvertIndex = 0;
    }
    return s;
}

CacheDesc MakeWaveCache(const WaveOptions& o) {
    CacheDesc c = MakeWaveHead(o);
    const int n = WaveSampleCount(o);
    c.samples.reserve(static_cast<std::size_t>(n));
    // Samples are pushed in index order, so FindSample's direct slot lookup finds sample 0 at
    // once.
    for (int i = 0; i < n; ++i)
        c.samples.push_back(MakeWaveSample(o, i));
    return c;
}

}  // namespace cachewriter
