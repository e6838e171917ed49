// Mesh reconstruction from cache samples: sharing and reuse, strides, interpolation, strength,
// validity, change flags and mesh cache invalidation, failed resizes, and samples whose counts
// or face indices do not fit the arrays they use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "cachewriter/WideFile.h"
#include "evaluation/MeshBuilder.h"
#include "evaluation/TimeMapping.h"
#include "host/core/Host.h"
#include "tests/evaluation/EvalFixture.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"

using cachewriter::CacheDesc;
using cachewriter::FaceRecord;
using cachewriter::SampleDesc;
using cachewriter::TVFaceRecord;
using qs_test::EvalParts;
using qs_test::SharedVertsCache;
using qs_test::TriangleCache;

namespace {

// `samples` samples of a ring of `n` vertices and `n` faces (face i uses i, i+1, i+2), with
// texture vertices and faces; sample k moves every vertex by k along y.
CacheDesc RingCache(int n, int samples) {
    CacheDesc d;
    d.endFrame = samples - 1;
    for (int k = 0; k < samples; ++k) {
        SampleDesc s;
        s.index = k;
        for (int i = 0; i < n; ++i) {
            s.verts.push_back({static_cast<float>(i), static_cast<float>(k), 0.0f});
            if (k == 0) {
                const auto a = static_cast<std::uint32_t>(i);
                const auto b = static_cast<std::uint32_t>((i + 1) % n);
                const auto c = static_cast<std::uint32_t>((i + 2) % n);
                s.faces.push_back(FaceRecord{{a, b, c}, a, 100 + a});
                s.tvFaces.push_back(TVFaceRecord{{c, b, a}});
                s.tverts.push_back({0.5f * static_cast<float>(i), 0.0f, 0.0f});
            }
        }
        if (k != 0) {
            s.faceIndex = 0;
            s.tvertIndex = 0;
        }
        d.samples.push_back(std::move(s));
    }
    return d;
}

class MeshBuild : public qs_test::EvalTest {
protected:
    // A build at `cacheTime`, for the same scene time.
    int Build(TimeValue cacheTime, BuildRequest request = {}) {
        return BuildFor(cacheTime, cacheTime, request);
    }
    int BuildFor(TimeValue cacheTime, TimeValue sceneTime, BuildRequest request = {}) {
        request.cacheTime = cacheTime;
        request.sceneTime = sceneTime;
        result = BuildFromCache(Cache(), obj->memo, obj->mesh, request);
        vertsChanged = result.vertsChanged;
        facesChanged = result.facesChanged;
        box = result.box.value_or(Box3());
        valid = result.valid;
        return result.filled ? 1 : 0;
    }
    // The host's mesh request at scene time t, answered as for the object; 1 when the mesh was
    // filled from a sample.
    int Request(TimeValue t, MeshRequest request = {}) {
        outcome = BuildObjectMesh(t, request, Cache(), obj->memo, obj->mesh);
        return outcome.built && outcome.built->filled ? 1 : 0;
    }
    CacheHolder* Cache() { return noCache ? nullptr : obj->Cache(); }
    // The render's start, frame ends and end, as the cache hears of them.
    void RenderBegins() { obj->Cache()->OnPreRender(); }
    void RenderedFrame() { obj->Cache()->OnPostRenderFrame(); }
    void RenderEnds() { obj->Cache()->OnPostRender(); }

    std::vector<Point3> Verts() const {
        const Mesh& m = obj->mesh;
        return {m.getVertPtr(), m.getVertPtr() + m.getNumVerts()};
    }
    std::vector<std::uint32_t> FaceFirstCorners() const {
        std::vector<std::uint32_t> out;
        for (int i = 0; i < obj->mesh.getNumFaces(); ++i)
            out.push_back(obj->mesh.getFacePtr()[i].v[0]);
        return out;
    }
    CacheEntry& Entry(int i) { return obj->Cache()->EntryAt(i); }
    // Every sample read into memory, so tests can change what an entry claims.
    void ReadAll() {
        for (int i = 0; i < obj->Cache()->EntryCount(); ++i)
            ASSERT_NE(obj->Cache()->GetEntry(i), nullptr);
    }

    // Build without a cache.
    bool noCache = false;
    BuildResult result;
    MeshOutcome outcome;
    int vertsChanged = 0;
    int facesChanged = 0;
    Box3 box;
    Interval valid;
};

// --- arrays, sharing and reuse ---

// Faces and texture vertices already in the mesh are kept without reading their source
// again: a render releases the sample that holds the topology after each frame, and reading it
// back for every frame would cost more than the frame.
TEST_F(MeshBuild, KeptTopologyIsNotReadAgain) {
    ASSERT_NE(obj->Load(TriangleCache(4)), 0);
    ASSERT_EQ(Build(160), 1);
    ASSERT_EQ(obj->mesh.getNumFaces(), 1);
    ASSERT_EQ(obj->mesh.getNumTVerts(), 3);
    obj->Cache()->ReleaseEntry(Entry(0));
    ASSERT_EQ(Build(320), 1);
    EXPECT_EQ(facesChanged, 0);
    EXPECT_TRUE(Entry(0).deferred);
    EXPECT_EQ(obj->Cache()->LoadedMemory(), Entry(1).memSize + Entry(2).memSize);
}

TEST_F(MeshBuild, SampleArraysReachTheMeshBitForBit) {
    CacheDesc d = TriangleCache(3);
    d.samples[1].bounds = Box3({-1, -2, -3}, {4, 5, 6});
    ASSERT_NE(obj->Load(d), 0);

    ASSERT_EQ(Build(160), 1);
    const Mesh& m = obj->mesh;
    ASSERT_EQ(m.getNumVerts(), 3);
    EXPECT_EQ(Verts(), (std::vector<Point3>{{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}));
    ASSERT_EQ(m.getNumFaces(), 1);
    const MeshFace& f = m.getFacePtr()[0];
    EXPECT_EQ(f.v[0], 0u);
    EXPECT_EQ(f.v[1], 1u);
    EXPECT_EQ(f.v[2], 2u);
    EXPECT_EQ(f.smGroup, 1u);
    EXPECT_EQ(f.flags, 7u);
    ASSERT_EQ(m.getNumTVFaces(), 1);
    EXPECT_EQ(m.getTVFacePtr()[0].t[2], 2u);
    ASSERT_EQ(m.getNumTVerts(), 3);
    EXPECT_EQ(m.getTVertPtr()[1], Point3(1, 0, 0));
    EXPECT_EQ(box, Box3({-1, -2, -3}, {4, 5, 6}));
    EXPECT_EQ(vertsChanged, 1);
    EXPECT_EQ(facesChanged, 1);
    EXPECT_EQ(obj->memo.vertSource, 1);
    EXPECT_EQ(obj->memo.faceSource, 0);
    EXPECT_EQ(obj->memo.tvertSource, 0);
}

TEST_F(MeshBuild, NonFiniteCoordinatesAreCopiedAsTheyAre) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    CacheDesc d = TriangleCache(2);
    d.samples[1].verts = {{nan, 0, 0}, {inf, -inf, 0}, {1, 1, 0}};
    ASSERT_NE(obj->Load(d), 0);
    for (float strength : {1.0f, 2.0f}) {
        ASSERT_EQ(Build(160, {.strength = strength}), 1);
        const Point3* v = obj->mesh.getVertPtr();
        EXPECT_TRUE(std::isnan(v[0].x));
        EXPECT_EQ(v[1].x, inf);
        EXPECT_EQ(v[1].y, -inf);
        EXPECT_EQ(v[2].x, strength);
    }
}

TEST_F(MeshBuild, SharedArraysAreCopiedOnceAndTheSameBuildChangesNothing) {
    ASSERT_NE(obj->Load(TriangleCache(3)), 0);
    ASSERT_EQ(Build(0), 1);
    const MeshFace* faces = obj->mesh.getFacePtr();
    const Point3* verts = obj->mesh.getVertPtr();

    // Sample 1 shares sample 0's faces and texture vertices: only positions are copied.
    ASSERT_EQ(Build(160), 1);
    EXPECT_EQ(vertsChanged, 1);
    EXPECT_EQ(facesChanged, 0);
    EXPECT_EQ(Verts()[0], Point3(1, 0, 0));

    // The same sample again touches nothing.
    ASSERT_EQ(Build(160), 1);
    EXPECT_EQ(vertsChanged, 0);
    EXPECT_EQ(facesChanged, 0);
    EXPECT_EQ(obj->mesh.getFacePtr(), faces);
    EXPECT_EQ(obj->mesh.getVertPtr(), verts);
}

TEST_F(MeshBuild, BuildMeshInvalidatesOnlyTheCachesThatChanged) {
    ASSERT_NE(obj->Load(TriangleCache(3)), 0);
    Mesh& m = obj->mesh;
    struct Step {
        TimeValue t;
        int topology;
        int geometry;
    };
    // First build: new topology. Next sample: shared faces, new positions. Same again: nothing.
    const Step steps[] = {{0, 1, 0}, {160, 1, 1}, {160, 1, 1}, {200, 1, 1}};
    for (const Step& s : steps) {
        Request(s.t);
        EXPECT_EQ(m.TopologyCacheInvalidations(), s.topology) << s.t;
        EXPECT_EQ(m.GeomCacheInvalidations(), s.geometry) << s.t;
    }
    // The bounding box the host caches follows the positions.
    EXPECT_EQ(m.getBoundingBox(), Box3({1, 0, 0}, {2, 1, 0}));
    Request(320);
    EXPECT_EQ(m.getBoundingBox(), Box3({2, 0, 0}, {3, 1, 0}));
}

TEST_F(MeshBuild, StridesInFaceAndVertexMode) {
    ASSERT_NE(obj->Load(RingCache(10, 2)), 0);

    // Face mode: faces 0, 3, 6 and every vertex.
    ASSERT_EQ(Build(0, {.reduction = {3, false}}), 1);
    EXPECT_EQ(FaceFirstCorners(), (std::vector<std::uint32_t>{0, 3, 6}));
    EXPECT_EQ(obj->mesh.getTVFacePtr()[1].t[2], 3u);
    EXPECT_EQ(obj->mesh.getNumTVFaces(), 3);
    EXPECT_EQ(obj->mesh.getNumVerts(), 10);
    EXPECT_EQ(obj->mesh.getNumTVerts(), 10);

    // Vertex mode: vertices 0, 3, 6, no faces, texture vertices left alone.
    ASSERT_EQ(Build(160, {.reduction = {3, true}}), 1);
    EXPECT_EQ(Verts(), (std::vector<Point3>{{0, 1, 0}, {3, 1, 0}, {6, 1, 0}}));
    EXPECT_EQ(obj->mesh.getNumFaces(), 0);
    EXPECT_EQ(facesChanged, 1);
    EXPECT_EQ(obj->mesh.getNumTVerts(), 10);
    // Nothing is recorded for the data this build did not determine.
    EXPECT_EQ(obj->memo.faceSource, -1);
    EXPECT_EQ(obj->memo.tvertSource, -1);

    // Back to the full mesh.
    ASSERT_EQ(Build(160), 1);
    EXPECT_EQ(obj->mesh.getNumFaces(), 10);
    EXPECT_EQ(obj->mesh.getNumVerts(), 10);
}

TEST_F(MeshBuild, DataOfAnotherSampleIsNeverTakenForEntryZerosAfterVertexMode) {
    // Samples 0 and 2 hold texture vertices of the same count but different values.
    CacheDesc d = TriangleCache(3);
    d.samples[2].tvertIndex = -1;
    d.samples[2].tverts = {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}};
    ASSERT_NE(obj->Load(d), 0);

    ASSERT_EQ(Build(320), 1);
    EXPECT_EQ(obj->mesh.getTVertPtr()[0], Point3(9, 9, 9));
    ASSERT_EQ(Build(320, {.reduction = {0, true}}), 1);
    ASSERT_EQ(Build(0), 1);
    EXPECT_EQ(obj->mesh.getTVertPtr()[0], Point3(0, 0, 0));
}

// --- interpolation ---

TEST_F(MeshBuild, InterpolationBlendsTowardsTheNextSample) {
    ASSERT_NE(obj->Load(TriangleCache(3)), 0);

    ASSERT_EQ(BuildFor(80, 1080, {.interpolate = true}), 1);
    EXPECT_EQ(Verts(), (std::vector<Point3>{{0.5f, 0, 0}, {1.5f, 0, 0}, {0.5f, 1, 0}}));
    EXPECT_EQ(valid, Interval(1080, 1080));
    EXPECT_EQ(obj->memo.vertSource, -1);
    // Interpolated positions are written again by the next build.
    ASSERT_EQ(Build(80, {.interpolate = true}), 1);
    EXPECT_EQ(vertsChanged, 1);

    // Exactly on a sample the weight is 0: the sample's own vertices, valid for that instant.
    ASSERT_EQ(Build(160, {.interpolate = true}), 1);
    EXPECT_EQ(Verts()[0], Point3(1, 0, 0));
    EXPECT_EQ(obj->memo.vertSource, 1);
    EXPECT_EQ(valid, Interval(160, 160));
    // The weight is the fraction of a scene frame: a quarter at 24 frames a second.
    ASSERT_EQ(Build(50, {.interpolate = true, .ticksPerFrame = 200}), 1);
    EXPECT_EQ(Verts()[0], Point3(0.25f, 0, 0));
}

TEST_F(MeshBuild, InterpolationAtTheLastSampleBlendsToSampleZeroOnlyWithRepeat) {
    ASSERT_NE(obj->Load(TriangleCache(3)), 0);
    obj->Types(kRangeHide, kRangeRepeat);
    ASSERT_EQ(Build(360, {.interpolate = true}), 1);  // sample 2, a quarter towards sample 0
    EXPECT_EQ(Verts()[0], Point3(1.5f, 0, 0));

    obj->Types(kRangeHide, kRangeHold);
    ASSERT_EQ(Build(360, {.interpolate = true}), 1);
    EXPECT_EQ(Verts()[0], Point3(2, 0, 0));
    EXPECT_EQ(valid, Interval(360, 360));
}

TEST_F(MeshBuild, ANextSampleThatDiffersTurnsInterpolationOff) {
    struct Case {
        const char* name;
        void (*change)(CacheDesc&);
    };
    const Case cases[] = {
        {"other face count",
         [](CacheDesc& d) {
             d.samples[1].faceIndex = -1;
             d.samples[1].faces = {FaceRecord{{0, 1, 2}}, FaceRecord{{2, 1, 0}}};
             d.samples[1].tvFaces = {TVFaceRecord{{0, 1, 2}}, TVFaceRecord{{2, 1, 0}}};
         }},
        {"shared vertices", [](CacheDesc& d) { d.samples[1].vertIndex = 0; }},
        {"other vertex count",
         [](CacheDesc& d) {
             d.samples[1].verts.push_back({5, 5, 5});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj = std::make_unique<EvalParts>();
        CacheDesc d = TriangleCache(3);
        c.change(d);
        ASSERT_NE(obj->Load(d), 0);
        ASSERT_EQ(Build(80, {.interpolate = true}), 1);
        EXPECT_EQ(Verts()[0], Point3(0, 0, 0));
        EXPECT_EQ(valid, Interval(80, 80));
    }
}

// --- strength ---

TEST_F(MeshBuild, StrengthOneCopiesPositionsBitForBitWhateverTheType) {
    CacheDesc d = TriangleCache(2);
    const float tiny = std::numeric_limits<float>::denorm_min();
    d.samples[1].verts = {{-0.0f, tiny, 3.4e38f}, {1.0f / 3.0f, -tiny, 0}, {7, 8, 9}};
    ASSERT_NE(obj->Load(d), 0);
    for (int type : {0, 1}) {
        ASSERT_EQ(Build(160, {.strength = 1.0f, .strengthType = type}), 1);
        ASSERT_EQ(obj->mesh.getNumVerts(), 3);
        EXPECT_EQ(std::memcmp(obj->mesh.getVertPtr(), d.samples[1].verts.data(), 36), 0) << type;
    }
}

TEST_F(MeshBuild, StrengthAboutTheOriginScalesPositionsAndTheSampleBox) {
    CacheDesc d = TriangleCache(2);
    d.samples[1].bounds = Box3({-1, 0, 1}, {2, 3, 4});
    ASSERT_NE(obj->Load(d), 0);
    ASSERT_EQ(Build(160, {.strength = 2.0f}), 1);
    EXPECT_EQ(Verts(), (std::vector<Point3>{{2, 0, 0}, {4, 0, 0}, {2, 2, 0}}));
    EXPECT_EQ(box, Box3({-2, 0, 2}, {4, 6, 8}));

    // A change of strength is a change of the vertices: written again, not reused.
    ASSERT_EQ(Build(160, {.strength = 3.0f}), 1);
    EXPECT_EQ(vertsChanged, 1);
    EXPECT_EQ(Verts()[0], Point3(3, 0, 0));
}

TEST_F(MeshBuild, StrengthAboutTheFirstSampleScalesTheMotion) {
    CacheDesc d = TriangleCache(4);
    d.samples[3].verts[0] = {1, 0, 0};  // sample 0 has this vertex at the origin
    ASSERT_NE(obj->Load(d), 0);
    struct Case {
        float strength;
        Point3 first;
    };
    for (const Case& c : {Case{2.0f, {2, 0, 0}}, Case{0.5f, {0.5f, 0, 0}}}) {
        ASSERT_EQ(Build(480, {.strength = c.strength, .strengthType = 1}), 1);
        EXPECT_EQ(Verts()[0], c.first) << c.strength;
        // Vertex 1 moves from (1, 0, 0) in sample 0 to (4, 0, 0).
        EXPECT_EQ(Verts()[1], Point3(1 + 3 * c.strength, 0, 0)) << c.strength;
        EXPECT_EQ(box, Box3({c.first.x, 0, 0}, {1 + 3 * c.strength, 1, 0}));
    }
    // Sample 0 itself is its own reference: unchanged.
    ASSERT_EQ(Build(0, {.strength = 2.0f, .strengthType = 1}), 1);
    EXPECT_EQ(Verts()[1], Point3(1, 0, 0));
}

TEST_F(MeshBuild, TheBoxOfWrittenVerticesCoversEveryVertex) {
    // Extremes in every position of the groups of four the box is computed in, and a tail.
    CacheDesc d = RingCache(11, 2);
    for (int i = 0; i < 11; ++i) {
        const float v = static_cast<float>((i * 7) % 11) - 5.0f;
        d.samples[1].verts[static_cast<size_t>(i)] = {v, -v * 2.0f, static_cast<float>(i % 4)};
    }
    ASSERT_NE(obj->Load(d), 0);
    ASSERT_EQ(Build(160, {.strength = 2.0f, .strengthType = 1}), 1);
    Box3 expected;
    expected.IncludePoints(obj->mesh.getVertPtr(), obj->mesh.getNumVerts());
    EXPECT_EQ(box, expected);
}

TEST_F(MeshBuild, StrengthAboutTheFirstSampleHoldsForLargeSamplesAndStrides) {
    // More vertices than the builder writes at a time, and not a multiple of it, so every
    // stretch of the output and of its box counts.
    constexpr int kCount = 1723;
    CacheDesc d = RingCache(kCount, 3);
    for (int k = 1; k < 3; ++k) {
        for (int i = 0; i < kCount; ++i) {
            const float v = static_cast<float>((i * 7919 + k * 13) % kCount) - 600.0f;
            d.samples[static_cast<size_t>(k)].verts[static_cast<size_t>(i)] = {
                v, -2.0f * v, static_cast<float>(i % 5 + k)};
        }
    }
    ASSERT_NE(obj->Load(d), 0);
    const std::vector<Point3>& first = d.samples[0].verts;
    const std::vector<Point3>& one = d.samples[1].verts;
    const std::vector<Point3>& two = d.samples[2].verts;
    struct Case {
        bool interpolate;
        int skip;
        bool vertexOnly;
    };
    for (const Case& c :
         {Case{false, 0, false}, Case{true, 0, false}, Case{false, 3, true}, Case{true, 3, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "interpolate " << c.interpolate << " vertex mode " << c.vertexOnly);
        ASSERT_EQ(Build(c.interpolate ? 240 : 160, {.strength = 2.0f,
                                                    .strengthType = 1,
                                                    .interpolate = c.interpolate,
                                                    .reduction = {c.skip, c.vertexOnly}}),
                  1);
        const int stride = c.vertexOnly ? c.skip : 1;
        const std::vector<Point3> out = Verts();
        ASSERT_EQ(static_cast<int>(out.size()), kCount / stride);
        for (size_t i = 0; i < out.size(); ++i) {
            const size_t k = i * static_cast<size_t>(stride);
            const Point3 played = c.interpolate ? (one[k] + two[k]) * 0.5f : one[k];
            const Point3 expected = first[k] + (played - first[k]) * 2.0f;
            ASSERT_NEAR(out[i].x, expected.x, 1e-3f) << i;
            ASSERT_NEAR(out[i].y, expected.y, 1e-3f) << i;
            ASSERT_NEAR(out[i].z, expected.z, 1e-3f) << i;
        }
        Box3 expected;
        expected.IncludePoints(obj->mesh.getVertPtr(), obj->mesh.getNumVerts());
        EXPECT_EQ(box, expected);
    }
}

TEST_F(MeshBuild, InterpolatedStrengthFollowsTheStrengthType) {
    ASSERT_NE(obj->Load(TriangleCache(3)), 0);
    // Halfway between samples 1 and 2: vertex 0 at (1.5, 0, 0), sample 0 at the origin.
    ASSERT_EQ(Build(240, {.strength = 2.0f, .strengthType = 0, .interpolate = true}), 1);
    EXPECT_EQ(Verts()[0], Point3(3, 0, 0));
    ASSERT_EQ(Build(240, {.strength = 2.0f, .strengthType = 1, .interpolate = true}), 1);
    EXPECT_EQ(Verts()[0], Point3(3, 0, 0));
    EXPECT_EQ(Verts()[2], Point3(3, 1, 0));  // (1.5, 1, 0) about (0, 1, 0)
    EXPECT_EQ(box, Box3({3, 0, 0}, {4, 1, 0}));
}

// Entry 0 is no reference for a sample of another vertex count: the positions stay the sample's.
TEST_F(MeshBuild, StrengthAboutTheFirstSampleNeedsItsVertexCount) {
    CacheDesc d = TriangleCache(2);
    d.samples[1].verts.push_back({7, 7, 7});
    ASSERT_NE(obj->Load(d), 0);
    ASSERT_EQ(Build(160, {.strength = 2.0f, .strengthType = 1}), 1);
    EXPECT_EQ(Verts(), d.samples[1].verts);
}

// --- validity and what a build shows ---

TEST_F(MeshBuild, ValidityFollowsTheStaticSpans) {
    ASSERT_NE(obj->Load(SharedVertsCache()), 0);
    ASSERT_EQ(Build(200), 1);
    EXPECT_EQ(valid, Interval(0, 319));
    EXPECT_EQ(Verts()[0], Point3(0, 0, 0));

    // After the cache with Hold: the last sample, from its span's start on.
    obj->Types(kRangeHide, kRangeHold);
    ASSERT_EQ(BuildFor(900, 1900), 1);
    EXPECT_EQ(Verts()[0], Point3(3, 0, 0));
    EXPECT_EQ(valid, Interval(1480, TIME_PosInfinity));
}

TEST_F(MeshBuild, NoSampleForTheTimeEmptiesTheMesh) {
    ASSERT_NE(obj->Load(SharedVertsCache()), 0);
    ASSERT_EQ(Build(0), 1);
    // Before the cache with Hide.
    EXPECT_EQ(Build(-1000), 0);
    EXPECT_EQ(obj->mesh.getNumVerts(), 0);
    EXPECT_EQ(obj->mesh.getNumFaces(), 0);
    EXPECT_EQ(obj->mesh.getNumTVerts(), 0);
    EXPECT_EQ(obj->mesh.getNumTVFaces(), 0);
    EXPECT_EQ(vertsChanged, 1);
    EXPECT_EQ(facesChanged, 1);
    EXPECT_EQ(box, Box3({0, 0, 0}, {0, 0, 0}));
    EXPECT_EQ(valid.Start(), TIME_NegInfinity);
    // Already empty: no change reported.
    EXPECT_EQ(Build(-1000), 0);
    EXPECT_EQ(vertsChanged, 0);
    EXPECT_EQ(facesChanged, 0);
}

TEST_F(MeshBuild, NoCacheYieldsAnEmptyMeshValidForever) {
    ASSERT_NE(obj->Load(TriangleCache(2)), 0);
    ASSERT_EQ(Build(0), 1);
    noCache = true;
    EXPECT_EQ(Build(0, {.valid = Interval(5, 6)}), 0);
    EXPECT_EQ(valid, FOREVER);
    EXPECT_EQ(obj->mesh.getNumVerts(), 0);
    EXPECT_EQ(obj->mesh.getNumFaces(), 0);
    EXPECT_EQ(box, Box3({0, 0, 0}, {0, 0, 0}));
}

// --- failures ---

TEST_F(MeshBuild, ARefusedResizeFailsTheBuildAndTheNextBuildRecovers) {
    const hostcore::MeshArray arrays[] = {hostcore::MeshArray::Faces, hostcore::MeshArray::TVFaces,
                                          hostcore::MeshArray::Verts, hostcore::MeshArray::TVerts};
    for (hostcore::MeshArray which : arrays) {
        SCOPED_TRACE(static_cast<int>(which));
        obj = std::make_unique<EvalParts>();
        ASSERT_NE(obj->Load(TriangleCache(2)), 0);
        hostcore::Host::Get().FailNextMeshResize(which);
        EXPECT_EQ(Build(160), 0);
        // What the failed build left never has faces past the vertices.
        if (obj->mesh.getNumFaces() > 0) {
            EXPECT_EQ(obj->mesh.getNumVerts(), 3);
        }
        if (obj->mesh.getNumTVFaces() > 0) {
            EXPECT_EQ(obj->mesh.getNumTVerts(), 3);
        }
        // Nothing the mesh holds is left recorded as another sample's.
        ASSERT_EQ(Build(160), 1);
        EXPECT_EQ(Verts()[0], Point3(1, 0, 0));
        EXPECT_EQ(obj->mesh.getNumFaces(), 1);
        EXPECT_EQ(obj->mesh.getNumTVFaces(), 1);
        EXPECT_EQ(obj->mesh.getNumTVerts(), 3);
    }
}

TEST_F(MeshBuild, AViewportBuildThatFailsShowsNothing) {
    ASSERT_NE(obj->Load(TriangleCache(2)), 0);
    EXPECT_EQ(Request(0), 1);
    ASSERT_EQ(obj->mesh.getNumVerts(), 3);
    hostcore::Host::Get().FailNextMeshResize(hostcore::MeshArray::Verts);
    EXPECT_EQ(Request(160), 0);
    EXPECT_FALSE(outcome.built);
    EXPECT_EQ(outcome.bounds, Box3({0, 0, 0}, {0, 0, 0}));
    EXPECT_EQ(obj->mesh.getNumVerts(), 0);
    EXPECT_EQ(obj->mesh.getNumFaces(), 0);
}

TEST_F(MeshBuild, FacesNamingMissingVerticesAreNeverShown) {
    CacheDesc d = TriangleCache(2);
    d.samples[0].faces = {FaceRecord{{0, 1, 5}}};
    ASSERT_NE(obj->Load(d), 0);
    EXPECT_EQ(Build(0), 0);
    EXPECT_EQ(obj->mesh.getNumFaces(), 0);

    // A render keeps what the failed build left: still no faces past the vertices.
    Request(160, {.rendering = true});
    EXPECT_EQ(obj->mesh.getNumFaces(), 0);
}

TEST_F(MeshBuild, TextureFacesNamingMissingTextureVerticesAreDropped) {
    CacheDesc d = TriangleCache(2);
    d.samples[0].tvFaces = {TVFaceRecord{{0, 1, 3}}};
    ASSERT_NE(obj->Load(d), 0);
    EXPECT_EQ(Build(0), 0);
    EXPECT_EQ(obj->mesh.getNumTVFaces(), 0);
    EXPECT_EQ(obj->mesh.getNumFaces(), 1);
    EXPECT_EQ(obj->mesh.getNumVerts(), 3);
}

// A sample without faces after one with texture faces is a mesh without faces: built, and its
// texture faces go with the faces. Before: the texture faces were kept, named texture vertices
// the sample does not have, and the frame "could not be built".
TEST_F(MeshBuild, ASampleWithoutFacesAfterTexturedFacesBuildsEmpty) {
    struct Case {
        const char* what;
        std::vector<Point3> verts;
    };
    const Case cases[] = {{"nothing", {}}, {"points", {{0, 0, 0}, {1, 0, 0}}}};
    for (const Case& c : cases) {
        for (const bool render : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (render ? ", render" : ""));
            CacheDesc d = TriangleCache(2);
            d.samples[1] = SampleDesc();
            d.samples[1].index = 1;
            d.samples[1].verts = c.verts;
            obj = std::make_unique<EvalParts>();
            ASSERT_NE(obj->Load(d), 0);
            if (render)
                RenderBegins();
            ASSERT_EQ(Build(0), 1);
            ASSERT_EQ(obj->mesh.getNumTVFaces(), 1);
            EXPECT_EQ(Build(160), 1);
            EXPECT_EQ(obj->mesh.getNumFaces(), 0);
            EXPECT_EQ(obj->mesh.getNumTVFaces(), 0);
            EXPECT_EQ(obj->mesh.getNumVerts(), static_cast<int>(c.verts.size()));
            EXPECT_EQ(Build(0), 1);
            EXPECT_EQ(obj->mesh.getNumFaces(), 1);
            EXPECT_EQ(obj->mesh.getNumTVFaces(), 1);
            if (render)
                RenderEnds();
        }
    }
}

TEST_F(MeshBuild, CountsBeyondTheSharedArraysFailLikeAnUnreadableSample) {
    ASSERT_NE(obj->Load(TriangleCache(3)), 0);
    ReadAll();
    ASSERT_EQ(Build(0), 1);
    struct Case {
        const char* name;
        std::uint32_t CacheEntry::*count;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"more faces than the face source", &CacheEntry::numFaces, 2},
        {"more vertices than the vertex source", &CacheEntry::numVerts, 4},
        {"fewer vertices than the kept faces use", &CacheEntry::numVerts, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheEntry& e = Entry(1);
        const std::uint32_t saved = e.*c.count;
        e.vertIndex = c.count == &CacheEntry::numVerts && c.value > 3 ? 2 : e.vertIndex;
        e.*c.count = c.value;
        EXPECT_EQ(Build(160), 0);
        // Whatever the mesh keeps, its faces fit its vertices.
        if (obj->mesh.getNumFaces() > 0) {
            EXPECT_GE(obj->mesh.getNumVerts(), 3);
        }
        e.*c.count = saved;
        e.vertIndex = -1;
    }
}

// --- renders: samples read straight into the mesh ---

// A render shows each sample once and releases it after the frame: a sample only this object
// plays goes from the file into the mesh's arrays, the cache holding nothing of it. What arrives
// is the file's bytes, of small samples (staged with their record) and large ones (faces read
// in more than one piece) alike.
TEST_F(MeshBuild, ARenderReadsSamplesStraightIntoTheMesh) {
    for (const int ring : {100, 40000}) {
        SCOPED_TRACE(ring);
        obj = std::make_unique<EvalParts>();
        const CacheDesc d = RingCache(ring, 3);
        ASSERT_NE(obj->Load(d, L"ring" + std::to_wstring(ring) + L".hmf"), 0);
        const Mesh& m = obj->mesh;
        const auto same = [](const void* a, const auto& expected) {
            return std::memcmp(a, expected.data(), expected.size() * sizeof expected[0]) == 0;
        };
        static_assert(sizeof(FaceRecord) == sizeof(MeshFace) &&
                      sizeof(TVFaceRecord) == sizeof(TVFace));
        RenderBegins();
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(Build(160 * k), 1);
            EXPECT_EQ(facesChanged, k == 0 ? 1 : 0);
            ASSERT_EQ(m.getNumVerts(), ring);
            ASSERT_EQ(m.getNumFaces(), ring);
            ASSERT_EQ(m.getNumTVFaces(), ring);
            ASSERT_EQ(m.getNumTVerts(), ring);
            EXPECT_TRUE(same(m.getVertPtr(), d.samples[static_cast<size_t>(k)].verts));
            EXPECT_TRUE(same(m.getFacePtr(), d.samples[0].faces));
            EXPECT_TRUE(same(m.getTVFacePtr(), d.samples[0].tvFaces));
            EXPECT_TRUE(same(m.getTVertPtr(), d.samples[0].tverts));
            EXPECT_EQ(box, Entry(k).bounds);
            EXPECT_TRUE(Entry(k).deferred);
            EXPECT_EQ(obj->Cache()->LoadedMemory(), 0u);
            RenderedFrame();
        }
        RenderEnds();
    }
}

// The sample that holds the topology, read for the first frame, goes after the next rendered
// frame even though that frame read its own sample into the mesh and held nothing.
TEST_F(MeshBuild, ARenderReleasesTheTopologySampleOnceLaterFramesReadStraight) {
    ASSERT_NE(obj->Load(TriangleCache(4)), 0);
    RenderBegins();
    for (TimeValue t : {160, 320, 480}) {
        ASSERT_EQ(Build(t), 1);
        RenderedFrame();
    }
    EXPECT_EQ(obj->Cache()->LoadedMemory(), 0u);
    EXPECT_EQ(obj->Cache()->SpareMemory(), 0u);
    RenderEnds();
}

// Another object may play the same sample in the same frame: the cache holds it for both.
TEST_F(MeshBuild, ARenderOfACacheTwoObjectsPlayHoldsItsSamples) {
    ASSERT_NE(obj->Load(TriangleCache(3)), 0);
    RenderBegins();
    ASSERT_EQ(Build(160, {.cacheShared = true}), 1);
    EXPECT_FALSE(Entry(1).deferred);
    EXPECT_GE(obj->Cache()->LoadedMemory(), Entry(1).memSize);
    RenderEnds();
}

// A face past the vertices in the first piece of the faces read counts as in the last; in a
// small sample's one piece too.
TEST_F(MeshBuild, ARenderNeverShowsFacesNamingMissingVertices) {
    for (const std::uint32_t ring : {100u, 40000u}) {
        SCOPED_TRACE(ring);
        CacheDesc d = RingCache(static_cast<int>(ring), 2);
        d.samples[0].faces[10].v[2] = ring + 5;
        obj = std::make_unique<EvalParts>();
        ASSERT_NE(obj->Load(d, L"bad" + std::to_wstring(ring) + L".hmf"), 0);
        RenderBegins();
        EXPECT_EQ(Build(0), 0);
        EXPECT_EQ(obj->mesh.getNumFaces(), 0);
        EXPECT_EQ(obj->mesh.getNumTVFaces(), 0);
        RenderEnds();
    }
}

// A file changed or cut short since the load fails the frame like any unreadable sample,
// before anything reaches the mesh, and once the file is back and loaded again the frame plays:
// small samples (read with their record in one call and checked before they are copied) and large
// ones (read straight into the mesh once the record and the file's size were checked) alike.
TEST_F(MeshBuild, ARenderOfAChangedFileFailsTheFrameAndPlaysItOnceLoadedAgain) {
    for (const int ring : {8, 8000}) {
        SCOPED_TRACE(ring);
        obj = std::make_unique<EvalParts>();
        const CacheDesc d = RingCache(ring, 3);
        const std::wstring name = L"render" + std::to_wstring(ring) + L".hmf";
        ASSERT_NE(obj->Load(d, name), 0);
        const std::wstring path = qs_test::ScratchPath(name);
        const std::vector<unsigned char> bytes = cachewriter::BuildCacheBytes(d);
        CacheDesc changed = d;
        changed.samples[2].verts.pop_back();
        const std::vector<unsigned char> changedBytes = cachewriter::BuildCacheBytes(changed);
        const auto record = static_cast<size_t>(Entry(2).recordOffset);
        struct Case {
            const char* name;
            std::span<const unsigned char> file;
        };
        const Case cases[] = {
            {"cut inside the sample's vertices", std::span(bytes).first(bytes.size() - 40)},
            {"cut inside the sample's record", std::span(bytes).first(record + 10)},
            {"another vertex count", changedBytes},
        };
        RenderBegins();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(Build(160), 1);
            ASSERT_TRUE(cachewriter::WriteBytesToFile(path, c.file));
            EXPECT_EQ(Build(320), 0);
            EXPECT_TRUE(Entry(2).deferred);
            // The frame before stays, as the cache's own read leaves it.
            ASSERT_EQ(obj->mesh.getNumVerts(), ring);
            EXPECT_EQ(Verts()[3], Point3(3, 1, 0));
            EXPECT_EQ(obj->mesh.getNumFaces(), ring);
            // Back in its place, it is another writing of the file: loaded again, it plays.
            ASSERT_NE(obj->Load(d, name), 0);
            ASSERT_EQ(Build(320), 1);
            ASSERT_EQ(obj->mesh.getNumVerts(), ring);
            EXPECT_EQ(Verts()[3], Point3(3, 2, 0));
            EXPECT_EQ(obj->mesh.getNumFaces(), ring);
        }
        RenderEnds();
    }
}

// --- the host's mesh request ---

TEST_F(MeshBuild, RenderCacheOffRendersNothingValidForever) {
    ASSERT_NE(obj->Load(TriangleCache(2)), 0);
    Request(0);
    const int topology = obj->mesh.TopologyCacheInvalidations();
    EXPECT_EQ(Request(160, {.rendering = true, .renderCache = false}), 0);
    EXPECT_EQ(obj->mesh.getNumVerts(), 0);
    EXPECT_EQ(obj->mesh.getNumFaces(), 0);
    EXPECT_EQ(outcome.valid, FOREVER);
    EXPECT_EQ(outcome.bounds, Box3({0, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(outcome.cacheTime);
    EXPECT_EQ(obj->mesh.TopologyCacheInvalidations(), topology + 1);
}

TEST_F(MeshBuild, ShowCacheOffShowsNothingInTheViewportOnly) {
    ASSERT_NE(obj->Load(TriangleCache(2)), 0);
    EXPECT_EQ(Request(160, {.showCache = false}), 0);
    EXPECT_EQ(obj->mesh.getNumVerts(), 0);
    EXPECT_EQ(outcome.cacheTime, 160);
    EXPECT_EQ(Request(160, {.rendering = true, .showCache = false}), 1);
    EXPECT_EQ(obj->mesh.getNumVerts(), 3);
}

// What t plays, and for how long, under each time mapping: the mapping's validity and the
// strength's narrow the build's.
TEST_F(MeshBuild, TheRequestMapsSceneTimeAndNarrowsTheValidity) {
    ASSERT_NE(obj->Load(SharedVertsCache()), 0);
    Control speed;
    speed.SetKey(0, 1.0);
    speed.SetKey(1600, 2.0);
    struct Case {
        const char* what;
        MeshRequest request;
        TimeValue t;
        TimeValue cacheTime;
        float x;
        Interval valid;
    };
    const Case cases[] = {
        {"offset", {.time = {.frameOffset = -1}}, 40, 200, 0, {-160, 159}},
        {"offset, strength animated", {.time = {.frameOffset = -1}, .strengthValid = {0, 100}},
         40, 200, 0, {0, 100}},
        {"track", {.time = {.timeType = kTimeTrackview, .trackTime = 400, .trackValid = {30, 90}}},
         50, 400, 2, {50, 50}},
        {"speed", {.time = {.timeType = kTimeScale, .speed = SpeedTrack(2.0f)}}, 100, 200, 0,
         {100, 100}},
        // 1.0 and 1.1 summed in single precision: 336 ticks, a little past 2 frames.
        {"speed keyed", {.time = {.timeType = kTimeScale, .speed = SpeedTrack(speed),
                                  .paramsValid = {0, 0}}},
         320, 336, 2, NEVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Request(c.t, c.request), 1);
        EXPECT_EQ(outcome.cacheTime, c.cacheTime);
        EXPECT_EQ(outcome.built->played.cacheTime, c.cacheTime);
        EXPECT_EQ(Verts()[0].x, c.x);
        EXPECT_EQ(outcome.valid, c.valid);
    }
}

TEST_F(MeshBuild, ShowEveryNFramesShowsTheSampleAtTheStartOfEachBlock) {
    ASSERT_NE(obj->Load(TriangleCache(5)), 0);
    struct Case {
        TimeValue t;
        float x;
        Interval valid;
    };
    const Case cases[] = {{0, 0, {0, 319}},     {200, 0, {0, 319}},   {319, 0, {0, 319}},
                          {320, 2, {320, 639}}, {639, 2, {320, 639}}, {640, 4, {640, 959}}};
    for (const Case& c : cases) {
        Request(c.t, {.showEveryNFrames = 320});
        ASSERT_EQ(obj->mesh.getNumVerts(), 3) << c.t;
        EXPECT_EQ(Verts()[0].x, c.x) << c.t;
        EXPECT_EQ(outcome.valid, c.valid) << c.t;
        EXPECT_EQ(outcome.cacheTime, c.t);
        // The frame texts name the time t maps to.
        EXPECT_EQ(outcome.built->played.cacheTime, c.t);
    }
}

TEST_F(MeshBuild, ShowEveryNFramesBlocksFollowTheCacheTimeUnderAnOffset) {
    ASSERT_NE(obj->Load(TriangleCache(5)), 0);
    // Scene 200 is cache 360: the block of cache 320..639 is scene 160..479.
    Request(200, {.time = {.frameOffset = -1}, .showEveryNFrames = 320});
    EXPECT_EQ(Verts()[0].x, 2.0f);
    EXPECT_EQ(outcome.valid, Interval(160, 479));
}

TEST_F(MeshBuild, StrengthIsKeptAboveItsFloor) {
    ASSERT_NE(obj->Load(TriangleCache(2)), 0);
    Request(160, {.strength = 0.0f});
    EXPECT_EQ(Verts()[1], Point3(2 * 0.001f, 0, 0));
    EXPECT_EQ(outcome.bounds->pmax.x, 2 * 0.001f);
}

TEST_F(MeshBuild, KeepHandleOffClosesTheReadHandleAfterEachBuild) {
    ASSERT_NE(obj->Load(TriangleCache(3)), 0);
    Request(0);
    EXPECT_TRUE(obj->Cache()->HasReadHandle());
    Request(160, {.keepHandle = false});
    EXPECT_FALSE(obj->Cache()->HasReadHandle());
    EXPECT_EQ(Verts()[0], Point3(1, 0, 0));
}

}  // namespace
