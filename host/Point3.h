// Single-precision 3D point, the host's vertex and texture-vertex record (12 bytes).
#pragma once

struct Point3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Point3() = default;
    constexpr Point3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Point3 operator+(const Point3& p) const { return {x + p.x, y + p.y, z + p.z}; }
    constexpr Point3 operator-(const Point3& p) const { return {x - p.x, y - p.y, z - p.z}; }
    constexpr Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
    constexpr bool operator==(const Point3&) const = default;
};

// Three floats with no padding. The record is exactly 12 bytes, so vertex arrays can be read as
// consecutive x, y, z floats.
static_assert(sizeof(Point3) == 12);
