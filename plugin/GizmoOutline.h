// The gizmo's outline at unit size: 40 open polylines, stored one after the other. The first
// 15 (232 points) lie in the ground plane and draw a target of rings and spokes; the other 25
// (337 points) draw a dome over it, of meridians and rings. Everything lies within
// [-0.5, 0.5]^2 x [0, 0.36608]; the object scales the points by twice its radius.
#pragma once

#include <array>

#include "host/Point3.h"

constexpr int kGizmoPolylines = 40;
constexpr int kGizmoPlanarPolylines = 15;
// The number of points of each polyline, in order.
constexpr std::array<int, kGizmoPolylines> kGizmoPolylineLengths{
    32, 27, 14, 17, 17, 9,  16, 7, 24, 10, 13, 10, 16, 7, 13, 29, 29, 7, 7, 7,
    7,  17, 17, 17, 17, 17, 17, 9, 9,  17, 17, 17, 17, 9, 9,  9,  9,  9, 9, 9};
// The dome's height per unit of the gizmo's width.
constexpr float kGizmoTop = 0.36608f;

struct GizmoOutline {
    std::array<Point3, 232> planar;   // z = 0
    std::array<Point3, 337> spatial;  // within [-0.5, 0.5]^2 x [0, 0.36608]
};

const GizmoOutline& UnitGizmoOutline();
