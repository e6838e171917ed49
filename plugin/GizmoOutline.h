// The gizmo's outline at unit size: a ring of line pairs in the ground plane, and a spiral
// that rises from it to the top of the gizmo box. Scaled by twice the radius when drawn.
#pragma once

#include <array>

#include "host/Point3.h"

struct GizmoOutline {
    std::array<Point3, 232> planar;   // z = 0
    std::array<Point3, 337> spatial;  // within [-0.5, 0.5]^2 x [0, 0.36608]
};

const GizmoOutline& UnitGizmoOutline();
