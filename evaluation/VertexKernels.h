// The vertex kernels of the mesh build: copy, scale, blend and the bounding box, each a flat loop
// over floats when the vertices are taken one after another (so that the compiler vectorizes
// it) and a plain loop over every `stride`-th vertex otherwise. No kernel allocates or checks
// counts: the build checks them against the arrays before it calls one.
#pragma once

#include <algorithm>
#include <cstddef>

#include "host/Box3.h"
#include "host/Point3.h"

namespace vertex_kernels {

inline const float* Floats(const Point3* p) {
    return reinterpret_cast<const float*>(p);
}
inline float* Floats(Point3* p) {
    return reinterpret_cast<float*>(p);
}

// out = v
void CopyVerts(Point3* __restrict out, const Point3* __restrict v, int count, int stride);
// out = s * v
void ScaleVerts(Point3* __restrict out, const Point3* __restrict v, int count, int stride, float s);
// out = r + (v - r) * s: the motion away from the first sample, scaled.
void ScaleAboutVerts(Point3* __restrict out, const Point3* __restrict v, const Point3* __restrict r,
                     int count, int stride, float s);
// out = a * v + b * n
void BlendVerts(Point3* __restrict out, const Point3* __restrict v, const Point3* __restrict n,
                int count, int stride, float a, float b);
// out = r + (((1 - w) * v + w * n) - r) * s
void BlendAboutVerts(Point3* __restrict out, const Point3* __restrict v, const Point3* __restrict n,
                     const Point3* __restrict r, int count, int stride, float w, float s);
// The box of the points, as Box3::Init and IncludePoints give it.
Box3 BoxOfPoints(const Point3* p, int count);

// Writes `count` points with `write(out, firstSource, n)` a chunk at a time and returns their
// box, taken while each chunk is still in the first-level cache: one pass over memory, not two.
// `firstSource` is the chunk's first point in the source arrays, `stride` points apart.
constexpr int kBoxedChunk = 512;

template <class WriteChunk>
Box3 WriteBoxed(Point3* out, int count, int stride, WriteChunk write) {
    Box3 box;
    for (int i = 0; i < count; i += kBoxedChunk) {
        const int n = std::min(kBoxedChunk, count - i);
        write(out + i, static_cast<size_t>(i) * stride, n);
        box += BoxOfPoints(out + i, n);
    }
    return box;
}

}  // namespace vertex_kernels
