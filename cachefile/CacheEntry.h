// One sample of a cache: its record fields, its residency, and the single allocation that
// holds its own arrays. Arrays shared from another sample are borrowed through the indices.
#pragma once

#include <cstdint>
#include <memory>

#include "host/Box3.h"
#include "host/LargeBlock.h"
#include "host/MeshFace.h"
#include "host/Point3.h"
#include "host/Time.h"

struct CacheEntry {
    TimeValue time = 0;
    std::int32_t valid = 0;
    std::int32_t deferred = 0;
    std::int64_t recordOffset = 0;
    std::uint64_t memSize = 0;
    std::uint32_t renderLoaded = 0;
    std::uint32_t renderPass = 0;
    std::int32_t faceIndex = -1;
    std::int32_t vertIndex = -1;
    std::int32_t tvertIndex = -1;
    std::uint32_t numVerts = 0;
    std::uint32_t numFaces = 0;
    std::uint32_t numTVerts = 0;
    LargeBlock block;
    MeshFace* faces = nullptr;
    Point3* verts = nullptr;
    Point3* tverts = nullptr;
    TVFace* tvFaces = nullptr;
    Box3 bounds;
    // One more than the largest vertex index of the own faces, and of the own texture faces:
    // worked out once when the block is decoded, so that whoever indexes vertices through
    // faces can check a sample in constant time.
    std::uint64_t faceVertLimit = 0;
    std::uint64_t tvFaceVertLimit = 0;

    bool Holds() const { return block != nullptr; }
    // Frees the arrays and clears the pointers into them.
    void FreeArrays() {
        block.reset();
        faces = nullptr;
        verts = nullptr;
        tverts = nullptr;
        tvFaces = nullptr;
        faceVertLimit = 0;
        tvFaceVertLimit = 0;
    }
};
