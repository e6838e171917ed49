// The mesh's arrays, resizes and caches. A resize asks the host core first, which a test
// can tell to refuse the next one.
#include "Mesh.h"

#include "HostCore.h"
#include "Matrix3.h"

namespace {

template <class T>
BOOL Resize(LargeArray<T>& array, int count, hostcore::MeshArray which) {
    if (count < 0)
        return FALSE;
    // Emptying an array frees memory and cannot be refused.
    if (count > 0 && hostcore::Core().TakeMeshResizeFailure(which))
        return FALSE;
    return array.Resize(static_cast<size_t>(count)) ? TRUE : FALSE;
}

}  // namespace

BOOL Mesh::setNumVerts(int count) {
    return Resize(verts_, count, hostcore::MeshArray::Verts);
}
BOOL Mesh::setNumFaces(int count) {
    return Resize(faces_, count, hostcore::MeshArray::Faces);
}
BOOL Mesh::setNumTVerts(int count) {
    return Resize(tVerts_, count, hostcore::MeshArray::TVerts);
}
BOOL Mesh::setNumTVFaces(int count) {
    return Resize(tvFaces_, count, hostcore::MeshArray::TVFaces);
}

void Mesh::InvalidateGeomCache() {
    boundsCached_ = false;
    ++geomInvalidations_;
}

void Mesh::InvalidateTopologyCache() {
    boundsCached_ = false;
    ++topoInvalidations_;
}

Box3 Mesh::getBoundingBox(const Matrix3* tm) {
    if (tm) {
        Box3 box;
        for (const Point3& p : verts_)
            box += tm->PointTransform(p);
        return box;
    }
    if (!boundsCached_) {
        bounds_.Init();
        bounds_.IncludePoints(getVertPtr(), getNumVerts());
        boundsCached_ = true;
    }
    return bounds_;
}
