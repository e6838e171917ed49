// One sample of a cache: its record fields, its residency, and while its own arrays are in
// memory the allocation that holds them. Arrays shared from another sample are borrowed
// through the indices.
//
// A crowd holds hundreds of caches of a hundred samples each, nearly all of them on disk at any
// time: the fields every entry needs are kept narrow, and what only a held sample needs (the
// block, where each array starts in it, the corner limits) is allocated while it is held.
#pragma once

#include <cstdint>
#include <memory>

#include "host/Box3.h"
#include "host/LargeBlock.h"
#include "host/MeshFace.h"
#include "host/Point3.h"
#include "host/Time.h"

// The own arrays of a held sample: the block they were read into and where each starts in it.
struct HeldArrays {
    LargeBlock block;
    // Bytes of the block (the record read with the arrays may come first).
    std::uint64_t blockSize = 0;
    MeshFace* faces = nullptr;
    Point3* verts = nullptr;
    Point3* tverts = nullptr;
    TVFace* tvFaces = nullptr;
    // One more than the largest vertex index of the own faces, and of the own texture faces:
    // worked out once when the block is decoded, so that whoever indexes vertices through
    // faces can check a sample in constant time.
    std::uint64_t faceVertLimit = 0;
    std::uint64_t tvFaceVertLimit = 0;
};

struct CacheEntry {
    std::int64_t recordOffset = 0;
    std::uint64_t memSize = 0;
    Box3 bounds;
    TimeValue time = 0;
    std::int32_t faceIndex = -1;
    std::int32_t vertIndex = -1;
    std::int32_t tvertIndex = -1;
    std::uint32_t numVerts = 0;
    std::uint32_t numFaces = 0;
    std::uint32_t numTVerts = 0;
    // The render pass that read the sample (counted modulo kRenderPasses), and the flags.
    std::uint32_t renderPass : 29 = 0;
    std::uint32_t renderLoaded : 1 = 0;
    std::uint32_t valid : 1 = 0;
    std::uint32_t deferred : 1 = 0;
    std::unique_ptr<HeldArrays> held;

    static constexpr std::uint32_t kRenderPasses = 1u << 29;

    bool Holds() const { return held != nullptr; }
    // The own arrays while held; null otherwise, and for an array the sample does not own.
    MeshFace* Faces() const { return held ? held->faces : nullptr; }
    Point3* Verts() const { return held ? held->verts : nullptr; }
    Point3* TVerts() const { return held ? held->tverts : nullptr; }
    TVFace* TVFaces() const { return held ? held->tvFaces : nullptr; }
    std::uint64_t FaceVertLimit() const { return held ? held->faceVertLimit : 0; }
    std::uint64_t TVFaceVertLimit() const { return held ? held->tvFaceVertLimit : 0; }
    // Frees the arrays; the pointers into them go with them.
    void FreeArrays() { held.reset(); }
};
