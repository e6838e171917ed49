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
class EvalObject;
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
    ViewportReduction reduction;
    // How scene time maps to cache time: only under a plain offset does the stretch of cache
    // time a sample plays for turn into a stretch of scene time.
    int timeType = kTimeOffset;
    // What is known of the result's validity before the build (the time mapping's and the
    // parameters'); the build narrows it.
    Interval valid = FOREVER;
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
    // The cache time played, and the entry it maps to (negative or past the entries: none;
    // -1 without a cache).
    TimeValue cacheTime = 0;
    std::int32_t sampleIndex = -1;
};

// What the object's parameters say about a build at t, read by the object.
struct BuildSettings {
    // Renders show the cache ("renderCache").
    int renderCache = 1;
    // "strength" at t, and the stretch around t over which it holds.
    float strength = 1.0f;
    Interval strengthValid = FOREVER;
    // Keep the cache file open between builds ("keepHandle").
    int keepHandle = 0;
};

// The host's mesh request for scene time t, on the object's cache (may be null): maps t to a
// cache time, builds the mesh for it (render or viewport settings) and sets the mesh validity
// interval, the mesh bounds and the mesh's invalidated caches. Returns what was built, with
// the cache time t maps to and its entry (before a viewport's every-n-th-tick rounding), for
// the object's frame texts; none when nothing was built to show (render cache or show cache
// off, or a viewport build that failed and left the mesh empty).
std::optional<BuildResult> BuildObjectMesh(EvalObject& object, CacheHolder* cache, TimeValue t,
                                           const BuildSettings& settings);

// Fills `mesh` from the sample of `cache` (may be null) that the request's cache time maps to,
// reusing what `memo` says the mesh already holds and recording what it holds afterwards.
// Without a cache the mesh is emptied and valid forever.
BuildResult BuildFromCache(CacheHolder* cache, EvalMemo& memo, Mesh& mesh,
                           const BuildRequest& request);
