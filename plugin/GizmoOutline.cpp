// The gizmo outline tables, computed once.
#include "GizmoOutline.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
// The height of the gizmo box per unit of its width.
constexpr float kTop = 0.36608f;

GizmoOutline Build() {
    GizmoOutline g;
    const int segments = static_cast<int>(g.planar.size()) / 2;
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
        g.planar[2 * s] = Point3(0.5f * std::cos(a0), 0.5f * std::sin(a0), 0.0f);
        g.planar[2 * s + 1] = Point3(0.5f * std::cos(a1), 0.5f * std::sin(a1), 0.0f);
    }
    const int last = static_cast<int>(g.spatial.size()) - 1;
    for (int k = 0; k <= last; ++k) {
        const float u = static_cast<float>(k) / static_cast<float>(last);
        const float angle = 8.0f * 2.0f * kPi * u;
        const float r = 0.5f * (1.0f - u);
        g.spatial[k] = Point3(r * std::cos(angle), r * std::sin(angle), kTop * u);
    }
    return g;
}

}  // namespace

const GizmoOutline& UnitGizmoOutline() {
    static const GizmoOutline outline = Build();
    return outline;
}
