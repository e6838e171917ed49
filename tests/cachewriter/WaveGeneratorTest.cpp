// The synthetic wave mesh: a closed, valid triangle grid that moves.
#include <gtest/gtest.h>

#include "cachewriter/WaveGenerator.h"

using namespace cachewriter;

TEST(WaveGenerator, GridFacesCoverTheGridWithValidIndices) {
    for (int n : {2, 3, 17}) {
        SCOPED_TRACE(n);
        std::vector<FaceRecord> faces = GridFaces(n);
        // An n×n grid has (n-1)² cells of two triangles. n = 3 gives 8 faces, n = 17 gives 512.
        ASSERT_EQ(faces.size(), static_cast<size_t>(2 * (n - 1) * (n - 1)));
        std::vector<int> uses(static_cast<size_t>(n * n), 0);
        for (const FaceRecord& f : faces) {
            EXPECT_EQ(f.smGroup, 1u);
            EXPECT_EQ(f.flags, 3u);
            for (std::uint32_t v : f.v) {
                ASSERT_LT(v, static_cast<std::uint32_t>(n * n));
                ++uses[v];
            }
            // No triangle repeats a vertex.
            EXPECT_TRUE(f.v[0] != f.v[1] && f.v[1] != f.v[2] && f.v[0] != f.v[2]);
        }
        for (int u : uses)
            EXPECT_GT(u, 0);  // no vertex left out
        EXPECT_EQ(WaveVerts(n, 0.0).size(), static_cast<size_t>(n * n));
        EXPECT_EQ(GridTVerts(n).size(), static_cast<size_t>(n * n));
    }
    // One point forms no cell, so there are no faces.
    EXPECT_TRUE(GridFaces(1).empty());
}

TEST(WaveGenerator, VerticesMoveBetweenSamplesAndTopologyIsShared) {
    WaveOptions o;
    o.grid = 8;
    o.frames = 5;
    o.steps = 2;
    CacheDesc c = MakeWaveCache(o);
    // 5 frames × 2 steps gives 10 samples.
    ASSERT_EQ(c.samples.size(), 10u);
    EXPECT_NE(c.samples[0].verts, c.samples[1].verts);
    EXPECT_EQ(c.samples[0].verts, MakeWaveCache(o).samples[0].verts);  // deterministic
    for (size_t i = 1; i < c.samples.size(); ++i) {
        // Every sample after the first takes faces and texture vertices from sample 0 and stores
        // no faces of its own.
        EXPECT_EQ(c.samples[i].faceIndex, 0);
        EXPECT_EQ(c.samples[i].tvertIndex, 0);
        EXPECT_TRUE(c.samples[i].faces.empty());
    }
    EXPECT_EQ(c.startFrame, 0);
    // The end frame is inclusive: frames 0 to 4 are five frames.
    EXPECT_EQ(c.endFrame, 4);
}
