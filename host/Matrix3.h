// The host's 4x3 transform: three axis rows and a translation row, applied to row vectors
// (p' = p x M). Single precision.
#pragma once

#include <cmath>

#include "Box3.h"
#include "Point3.h"

class Matrix3 {
public:
    // Identity.
    constexpr Matrix3() = default;
    constexpr Matrix3(const Point3& x, const Point3& y, const Point3& z, const Point3& t)
        : rows_{x, y, z, t} {}

    constexpr void IdentityMatrix() { *this = Matrix3(); }
    constexpr const Point3& GetRow(int i) const { return rows_[i]; }
    constexpr void SetRow(int i, const Point3& p) { rows_[i] = p; }
    constexpr Point3 GetTrans() const { return rows_[3]; }
    constexpr void SetTrans(const Point3& p) { rows_[3] = p; }
    // Post-multiplies by a translation.
    constexpr void Translate(const Point3& p) { rows_[3] = rows_[3] + p; }
    // Post-multiplies by a scale about the origin (translation scaled too).
    constexpr void Scale(const Point3& s) {
        for (Point3& r : rows_)
            r = {r.x * s.x, r.y * s.y, r.z * s.z};
    }

    // Rotates about the local Z axis before this transform (angle in radians).
    void PreRotateZ(float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        const Point3 x = rows_[0], y = rows_[1];
        rows_[0] = x * c + y * s;
        rows_[1] = y * c - x * s;
    }

    constexpr Point3 PointTransform(const Point3& p) const { return VectorTransform(p) + rows_[3]; }
    constexpr Point3 VectorTransform(const Point3& p) const {
        return {p.x * rows_[0].x + p.y * rows_[1].x + p.z * rows_[2].x,
                p.x * rows_[0].y + p.y * rows_[1].y + p.z * rows_[2].y,
                p.x * rows_[0].z + p.y * rows_[1].z + p.z * rows_[2].z};
    }

    // this, then `m`.
    constexpr Matrix3 operator*(const Matrix3& m) const {
        return {m.VectorTransform(rows_[0]), m.VectorTransform(rows_[1]),
                m.VectorTransform(rows_[2]), m.PointTransform(rows_[3])};
    }
    constexpr bool operator==(const Matrix3&) const = default;

private:
    Point3 rows_[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
};

constexpr Point3 operator*(const Point3& p, const Matrix3& m) {
    return m.PointTransform(p);
}

// The box of the eight transformed corners; an empty box stays empty.
inline Box3 operator*(const Box3& b, const Matrix3& m) {
    Box3 out;
    if (b.IsEmpty())
        return out;
    for (int i = 0; i < 8; ++i) {
        Point3 corner((i & 1) ? b.pmax.x : b.pmin.x, (i & 2) ? b.pmax.y : b.pmin.y,
                      (i & 4) ? b.pmax.z : b.pmin.z);
        out += m.PointTransform(corner);
    }
    return out;
}
