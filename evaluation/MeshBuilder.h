// Mesh reconstruction: fills the object's host mesh from the cache sample for a time, reusing
// the faces, vertices and texture vertices already in the mesh where they came from the same
// entry, optionally reduced for the viewport, interpolated towards the next sample and scaled
// by the strength.
//
// Entries come from files and are not trusted: a sample whose counts exceed the arrays it
// shares, or whose faces name vertices the sample does not have, is treated like a sample
// that could not be read. Nothing is read past an array's end, and the mesh never keeps faces
// that index past its own vertex or texture-vertex arrays.
#pragma once

#include <cstdint>
#include <optional>

#include "evaluation/TimeMapping.h"
#include "host/Box3.h"
#include "host/Time.h"

class CacheHolder;
class Mesh;
struct EvalMemo;

// strengthType values.
enum StrengthType : int { kStrengthAboutOrigin = 0, kStrengthAboutFirstSample = 1 };

// What the viewport shows of a mesh: every `skip`-th face (a skip of 0 or 1 shows all), or with
// `vertexOnly` every `skip`-th vertex and no faces. Renders show everything.
struct ViewportReduction {
    int skip = 0;
    bool vertexOnly = false;
};

// One build of the mesh from the sample a cache time maps to.
struct BuildRequest {
    TimeValue cacheTime = 0;
    // The scene time the build is for; the result's validity is in scene time.
    TimeValue sceneTime = 0;
    float strength = 1.0f;
    int strengthType = kStrengthAboutOrigin;
    bool interpolate = false;
    ViewportReduction reduction{};
    // How scene time maps to cache time: only under a plain offset does the stretch of cache
    // time a sample plays for turn into a stretch of scene time.
    int timeType = kTimeOffset;
    // What is known of the result's validity before the build (the time mapping's and the
    // parameters'); the build narrows it.
    Interval valid = FOREVER;
    // Other objects play the same cache: a render keeps the samples it reads in the cache's
    // blocks for them instead of reading them straight into this mesh.
    bool cacheShared = false;
    // The scene's ticks per frame: interpolation weighs the next sample by the fraction of a
    // scene frame.
    TimeValue ticksPerFrame = 160;
};

// What a build did.
struct BuildResult {
    // The mesh was filled from a sample.
    bool filled = false;
    // The mesh's bounds; none when the build left the mesh as it was.
    std::optional<Box3> box;
    // The scene times over which the mesh stays as built.
    Interval valid = FOREVER;
    bool vertsChanged = false;
    bool facesChanged = false;
    // The scene and cache time played, and the entry the cache time maps to.
    PlayedSample played;
};

// The host's mesh request for a scene time t as the object reads it: its time mapping, its
// switches and its strength at t, whether it is rendering, and the viewport reduction the
// adaptive display chose.
struct MeshRequest {
    TimeMap time{};
    // Between RenderBegin and RenderEnd.
    bool rendering = false;
    // Renders show the cache ("renderCache"); viewports show it ("showCache").
    bool renderCache = true;
    bool showCache = true;
    // Viewports show every n-th tick of cache time ("showEveryNFrames").
    int showEveryNFrames = 1;
    bool interpolateRender = false;
    bool interpolateViewport = false;
    // "strength" at t, the stretch around t over which it holds, and "strengthType".
    float strength = 1.0f;
    Interval strengthValid = FOREVER;
    int strengthType = kStrengthAboutOrigin;
    // Keep the cache file open between builds ("keepHandle").
    bool keepHandle = true;
    // Other objects play the same cache.
    bool cacheShared = false;
    ViewportReduction reduction{};
};

// What a mesh request did. The mesh and the memo were written in place; the rest is the
// object's to keep.
struct MeshOutcome {
    // What was built, with what t plays (before a viewport's rounding to every n-th tick), for
    // the object's frame texts; none when nothing was built to show (render cache or show
    // cache off, or a viewport build that failed and left the mesh empty).
    std::optional<BuildResult> built;
    // The scene times over which the host may keep the mesh.
    Interval valid = FOREVER;
    // The cache time t maps to; none when the request did not map it (render cache off).
    std::optional<TimeValue> cacheTime;
    // The mesh's new bounds; none leaves them as they were.
    std::optional<Box3> bounds;
};

// Answers the host's mesh request for scene time t on `cache` (may be null): maps t to a cache
// time, builds the mesh for it (render or viewport settings), empties it where nothing is to
// be shown, and invalidates the mesh's caches for what changed.
MeshOutcome BuildObjectMesh(TimeValue t, const MeshRequest& request, CacheHolder* cache,
                            EvalMemo& memo, Mesh& mesh);

// Fills `mesh` from the sample of `cache` (may be null) that the request's cache time maps to,
// reusing what `memo` says the mesh already holds and recording what it holds afterwards.
// Without a cache the mesh is emptied and valid forever.
BuildResult BuildFromCache(CacheHolder* cache, EvalMemo& memo, Mesh& mesh,
                           const BuildRequest& request);
