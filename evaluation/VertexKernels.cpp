// The vertex kernels of the mesh build.
#include "VertexKernels.h"

#include <cstring>

namespace vertex_kernels {
namespace {

// Four floats in one register (GCC and Clang vector extension).
typedef float Float4 __attribute__((vector_size(16)));

Float4 Load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

void CopyVerts(Point3* __restrict out, const Point3* __restrict v, int count, int stride) {
    if (stride == 1) {
        std::memcpy(out, v, static_cast<size_t>(count) * sizeof(Point3));
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = v[static_cast<size_t>(i) * stride];
}

// out = s * v
void ScaleVerts(Point3* __restrict out, const Point3* __restrict v, int count, int stride,
                float s) {
    if (stride == 1) {
        float* __restrict o = Floats(out);
        const float* __restrict a = Floats(v);
        const size_t n = static_cast<size_t>(count) * 3;
        for (size_t i = 0; i < n; ++i)
            o[i] = s * a[i];
        return;
    }
    for (int i = 0; i < count; ++i) {
        const Point3& p = v[static_cast<size_t>(i) * stride];
        out[i] = Point3(s * p.x, s * p.y, s * p.z);
    }
}

// out = r + (v - r) * s: the motion away from the first sample, scaled.
void ScaleAboutVerts(Point3* __restrict out, const Point3* __restrict v, const Point3* __restrict r,
                     int count, int stride, float s) {
    if (stride == 1) {
        float* __restrict o = Floats(out);
        const float* __restrict a = Floats(v);
        const float* __restrict b = Floats(r);
        const size_t n = static_cast<size_t>(count) * 3;
        for (size_t i = 0; i < n; ++i)
            o[i] = b[i] + (a[i] - b[i]) * s;
        return;
    }
    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i) * stride;
        const Point3& p = v[k];
        const Point3& q = r[k];
        out[i] = Point3(q.x + (p.x - q.x) * s, q.y + (p.y - q.y) * s, q.z + (p.z - q.z) * s);
    }
}

// out = a * v + b * n
void BlendVerts(Point3* __restrict out, const Point3* __restrict v, const Point3* __restrict n,
                int count, int stride, float a, float b) {
    if (stride == 1) {
        float* __restrict o = Floats(out);
        const float* __restrict x = Floats(v);
        const float* __restrict y = Floats(n);
        const size_t m = static_cast<size_t>(count) * 3;
        for (size_t i = 0; i < m; ++i)
            o[i] = a * x[i] + b * y[i];
        return;
    }
    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i) * stride;
        const Point3& p = v[k];
        const Point3& q = n[k];
        out[i] = Point3(a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z);
    }
}

// out = r + (((1 - w) * v + w * n) - r) * s
void BlendAboutVerts(Point3* __restrict out, const Point3* __restrict v, const Point3* __restrict n,
                     const Point3* __restrict r, int count, int stride, float w, float s) {
    const float u = 1.0f - w;
    if (stride == 1) {
        float* __restrict o = Floats(out);
        const float* __restrict x = Floats(v);
        const float* __restrict y = Floats(n);
        const float* __restrict z = Floats(r);
        const size_t m = static_cast<size_t>(count) * 3;
        for (size_t i = 0; i < m; ++i)
            o[i] = z[i] + ((u * x[i] + w * y[i]) - z[i]) * s;
        return;
    }
    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i) * stride;
        const Point3& p = v[k];
        const Point3& q = n[k];
        const Point3& b = r[k];
        out[i] =
            Point3(b.x + ((u * p.x + w * q.x) - b.x) * s, b.y + ((u * p.y + w * q.y) - b.y) * s,
                   b.z + ((u * p.z + w * q.z) - b.z) * s);
    }
}

// The box of the points, as Box3::Init and IncludePoints give it. Four points at a time are
// twelve floats, three registers whose lanes always hold the same components
// (x y z x | y z x y | z x y z), so the running minima and maxima need no shuffles.
Box3 BoxOfPoints(const Point3* p, int count) {
    Box3 box;
    if (count <= 0)
        return box;
    const Point3 first = p[0];
    Float4 lo[3] = {{first.x, first.y, first.z, first.x},
                    {first.y, first.z, first.x, first.y},
                    {first.z, first.x, first.y, first.z}};
    Float4 hi[3] = {lo[0], lo[1], lo[2]};
    const float* f = Floats(p);
    const size_t blocks = static_cast<size_t>(count) / 4;
    for (size_t b = 0; b < blocks; ++b) {
        for (int k = 0; k < 3; ++k) {
            const Float4 q = Load4(f + b * 12 + k * 4);
            lo[k] = q < lo[k] ? q : lo[k];
            hi[k] = q > hi[k] ? q : hi[k];
        }
    }
    float mn[12];
    float mx[12];
    std::memcpy(mn, lo, sizeof mn);
    std::memcpy(mx, hi, sizeof mx);
    for (size_t i = blocks * 4; i < static_cast<size_t>(count); ++i) {
        const float* q = f + i * 3;
        for (int c = 0; c < 3; ++c) {
            mn[c] = q[c] < mn[c] ? q[c] : mn[c];
            mx[c] = q[c] > mx[c] ? q[c] : mx[c];
        }
    }
    for (int j = 3; j < 12; ++j) {
        const int c = j % 3;
        mn[c] = mn[j] < mn[c] ? mn[j] : mn[c];
        mx[c] = mx[j] > mx[c] ? mx[j] : mx[c];
    }
    return Box3(Point3(mn[0], mn[1], mn[2]), Point3(mx[0], mx[1], mx[2]));
}

}  // namespace vertex_kernels
