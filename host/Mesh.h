// The host's triangle mesh as a geometry object fills it: vertex, face, texture-vertex and
// texture-face arrays that the object sizes through the mesh's resize operations and then
// writes in place, and the mesh's derived caches (bounding box, and whatever the host builds
// from the topology) that the object invalidates after changing the arrays.
#pragma once

#include "Box3.h"
#include "LargeArray.h"
#include "MeshFace.h"
#include "Point3.h"
#include "WinTypes.h"

class Matrix3;

class Mesh {
public:
    // Each resize keeps the elements below the new count and zeroes the new ones. 0 when the
    // host refuses (no memory, a negative count); the array then stays as it was.
    BOOL setNumVerts(int count);
    BOOL setNumFaces(int count);
    BOOL setNumTVerts(int count);
    BOOL setNumTVFaces(int count);

    int getNumVerts() const { return static_cast<int>(verts_.size()); }
    int getNumFaces() const { return static_cast<int>(faces_.size()); }
    int getNumTVerts() const { return static_cast<int>(tVerts_.size()); }
    int getNumTVFaces() const { return static_cast<int>(tvFaces_.size()); }

    // The arrays, written in place; null while empty. A resize may move them.
    Point3* getVertPtr() { return verts_.empty() ? nullptr : verts_.data(); }
    MeshFace* getFacePtr() { return faces_.empty() ? nullptr : faces_.data(); }
    Point3* getTVertPtr() { return tVerts_.empty() ? nullptr : tVerts_.data(); }
    TVFace* getTVFacePtr() { return tvFaces_.empty() ? nullptr : tvFaces_.data(); }
    const Point3* getVertPtr() const { return verts_.empty() ? nullptr : verts_.data(); }
    const MeshFace* getFacePtr() const { return faces_.empty() ? nullptr : faces_.data(); }
    const Point3* getTVertPtr() const { return tVerts_.empty() ? nullptr : tVerts_.data(); }
    const TVFace* getTVFacePtr() const { return tvFaces_.empty() ? nullptr : tvFaces_.data(); }

    // After vertex positions changed: drops the cached bounding box.
    void InvalidateGeomCache();
    // After faces changed: drops everything derived from the topology, and the geometry cache.
    void InvalidateTopologyCache();

    // The box of the vertices, or of the vertices transformed by `tm`; empty for no vertices.
    // Without a transform the box is cached until the geometry cache is invalidated, so a
    // caller that changes positions without invalidating reads the old box.
    Box3 getBoundingBox(const Matrix3* tm = nullptr);

    // How often each cache was invalidated (the host core's record of it).
    int GeomCacheInvalidations() const { return geomInvalidations_; }
    int TopologyCacheInvalidations() const { return topoInvalidations_; }

private:
    LargeArray<Point3> verts_;
    LargeArray<MeshFace> faces_;
    LargeArray<Point3> tVerts_;
    LargeArray<TVFace> tvFaces_;

    Box3 bounds_;
    bool boundsCached_ = false;
    int geomInvalidations_ = 0;
    int topoInvalidations_ = 0;
};
