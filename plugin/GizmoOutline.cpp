// The gizmo outline tables, computed once.
#include "GizmoOutline.h"

#include <cmath>
#include <numeric>

namespace {

constexpr float kPi = 3.14159265358979f;

static_assert(std::accumulate(kGizmoPolylineLengths.begin(),
                              kGizmoPolylineLengths.begin() + kGizmoPlanarPolylines, 0) == 232);
static_assert(std::accumulate(kGizmoPolylineLengths.begin() + kGizmoPlanarPolylines,
                              kGizmoPolylineLengths.end(), 0) == 337);

float Param(int i, int n) {
    return n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
}

Point3 Polar(float radius, float angle, float z = 0.0f) {
    return Point3(radius * std::cos(angle), radius * std::sin(angle), z);
}

// The dome's point at `angle` around and `polar` down from its top (0 to pi / 2).
Point3 Dome(float angle, float polar) {
    return Polar(0.5f * std::sin(polar), angle, kGizmoTop * std::cos(polar));
}

// Ground plane, polyline k of n points: rings (every third), spokes across the middle, and
// arcs between them.
void Planar(int k, int n, Point3* out) {
    const float radius = 0.5f - 0.03f * static_cast<float>(k / 3);
    const float turn = static_cast<float>(k) * kPi / static_cast<float>(kGizmoPlanarPolylines);
    for (int i = 0; i < n; ++i) {
        const float u = Param(i, n);
        switch (k % 3) {
            case 0:  // a whole ring, its last point on its first
                out[i] = Polar(radius, turn + 2.0f * kPi * u);
                break;
            case 1:  // a spoke through the centre
                out[i] = Polar(radius * (2.0f * u - 1.0f), turn);
                break;
            default:  // a half ring
                out[i] = Polar(0.6f * radius, turn + kPi * u);
                break;
        }
    }
}

// The dome, polyline k (counted from the first spatial one) of n points: rings of 29 and 7
// points (arcs), meridians from rim to rim of 17 points and from top to rim of 9.
void Spatial(int k, int n, Point3* out) {
    const float turn = static_cast<float>(k) * kPi / 12.0f;
    for (int i = 0; i < n; ++i) {
        const float u = Param(i, n);
        if (n == 29) {
            out[i] = Dome(2.0f * kPi * u, k == 0 ? kPi / 3.0f : kPi / 6.0f);
        } else if (n == 7) {
            out[i] = Dome(turn + 0.5f * kPi * u, 0.4f * kPi);
        } else if (n == 17) {
            // From the rim over the top to the opposite rim.
            const float polar = (2.0f * u - 1.0f) * 0.5f * kPi;
            out[i] = Dome(polar < 0.0f ? turn + kPi : turn, std::fabs(polar));
        } else {
            out[i] = Dome(turn, 0.5f * kPi * u);
        }
        // Rounding may not leave the box.
        out[i].z = std::fmax(0.0f, std::fmin(out[i].z, kGizmoTop));
    }
}

GizmoOutline Build() {
    GizmoOutline g;
    Point3* planar = g.planar.data();
    Point3* spatial = g.spatial.data();
    for (int k = 0; k < kGizmoPolylines; ++k) {
        const int n = kGizmoPolylineLengths[static_cast<size_t>(k)];
        if (k < kGizmoPlanarPolylines) {
            Planar(k, n, planar);
            planar += n;
        } else {
            Spatial(k - kGizmoPlanarPolylines, n, spatial);
            spatial += n;
        }
    }
    return g;
}

}  // namespace

const GizmoOutline& UnitGizmoOutline() {
    static const GizmoOutline outline = Build();
    return outline;
}
