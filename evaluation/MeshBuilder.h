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

#include "host/Time.h"

class Box3;
class CacheHolder;
class CacheLink;
class EvalObject;
class Mesh;
struct FaceIndexLimits;
struct Point3;

// strengthType values.
enum StrengthType : int { kStrengthAboutOrigin = 0, kStrengthAboutFirstSample = 1 };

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
// cache time, builds the mesh for it (render or viewport settings), sets the mesh validity
// interval, the mesh bounds and the mesh's invalidated caches, and refreshes the frame texts.
// 1 when the mesh was filled from a sample; 0 when it shows nothing (render cache or show
// cache off, no sample, a failed build).
int BuildObjectMesh(EvalObject& object, CacheHolder* cache, TimeValue t,
                    const BuildSettings& settings);

// Fills `mesh` from the sample of `cache` (may be null) that `cacheTime` maps to. 1 when the mesh
// was filled from a sample; 0 otherwise (no cache, no sample for the time, a read or resize that
// failed). `box` and `valid` are written; `vertsChanged` / `facesChanged` are set to 1 when the
// vertices / faces changed. `skip` and `vertexOnly` are the viewport reduction (0, 0 for
// renders). `limits` describes the faces in `mesh` and is kept up to date.
int BuildFromCache(CacheHolder* cache, CacheLink& link, TimeValue cacheTime, TimeValue sceneTime,
                   Mesh& mesh, Box3& box, Interval& valid, float strength, int strengthType,
                   int interpolate, int& vertsChanged, int& facesChanged, int skip, int vertexOnly,
                   FaceIndexLimits& limits);

// Writes `count` vertices of entry `vertSource` (every `stride`-th) into `out`, scaled by
// `strength` about the origin (type 0) or about the first sample's positions (type 1). Does
// nothing when the entry does not exist, holds no vertices, or holds fewer than that reads.
void ApplyStrength(CacheHolder& cache, Point3* out, int count, int vertSource, float strength,
                   int strengthType, int stride);
