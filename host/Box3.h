// Axis-aligned bounding box. An initialised (empty) box has its minimum above its maximum.
#pragma once

#include "Point3.h"

class Box3 {
public:
    // pmin starts at 1e30 and pmax at -1e30, so a default-built box has every minimum above its
    // maximum and counts as empty.
    Point3 pmin{1e30f, 1e30f, 1e30f};
    Point3 pmax{-1e30f, -1e30f, -1e30f};

    Box3() = default;
    Box3(const Point3& mn, const Point3& mx) : pmin(mn), pmax(mx) {}

    void Init() { *this = Box3(); }
    bool IsEmpty() const { return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z; }

    // A cube of edge `side` centred on p.
    void MakeCube(const Point3& p, float side) {
        // For example, side 2 centred on (1,1,1) gives the corners (0,0,0) and (2,2,2).
        float h = side * 0.5f;
        pmin = {p.x - h, p.y - h, p.z - h};
        pmax = {p.x + h, p.y + h, p.z + h};
    }

    Box3& operator+=(const Point3& p) {
        // A box empty on any one axis is replaced whole by the point, so a single point gives a
        // zero-size box at that point.
        if (IsEmpty()) {
            pmin = pmax = p;
            return *this;
        }
        if (p.x < pmin.x)
            pmin.x = p.x;
        if (p.y < pmin.y)
            pmin.y = p.y;
        if (p.z < pmin.z)
            pmin.z = p.z;
        if (p.x > pmax.x)
            pmax.x = p.x;
        if (p.y > pmax.y)
            pmax.y = p.y;
        if (p.z > pmax.z)
            pmax.z = p.z;
        return *this;
    }

    // Union.
    Box3& operator+=(const Box3& b) {
        // Empty boxes add nothing. Otherwise, growing by b's two corners covers all of b, because
        // both boxes are axis-aligned.
        if (b.IsEmpty())
            return *this;
        if (IsEmpty())
            return *this = b;
        *this += b.pmin;
        *this += b.pmax;
        return *this;
    }
    Box3 operator+(const Box3& b) const {
        Box3 r = *this;
        r += b;
        return r;
    }

    // A count of zero or less leaves the box unchanged.
    void IncludePoints(const Point3* pts, int count) {
        for (int i = 0; i < count; ++i)
            *this += pts[i];
    }

    // Corners are compared exactly, so two empty boxes with different inverted corners are
    // unequal.
    bool operator==(const Box3&) const = default;
};
