// Arrays handed in from Python, checked before anything is written: positions and texture
// coordinates (real numbers, N×3 or N×2, finite), triangles (integers, M×3, not negative).
// Anything else is refused with an Error naming the array, never converted by guesswork.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/numpy.h>

#include "host/Point3.h"

namespace qspy {

// N×3 real numbers (N×2 too when `twoColumns`; w is then 0) as float32 points. Values that are
// not finite once in float32 (NaN, the infinities, float64 beyond float32's range) are refused.
std::vector<Point3> PointsFrom(pybind11::handle array, const std::string& what, bool twoColumns);

struct Triangles {
    std::vector<std::array<std::uint32_t, 3>> corners;
    // One more than the largest index (0 when there are no triangles).
    std::uint64_t limit = 0;
};
// M×3 integers from 0 up to 2^32 - 2.
Triangles TrianglesFrom(pybind11::handle array, const std::string& what);

// Copies out to NumPy: float32 N×3, int32 M×3.
pybind11::array_t<float> PointArray(const Point3* points, size_t count);
pybind11::array_t<std::int32_t> IndexArray(const std::uint32_t* first, size_t count,
                                           size_t strideWords);

// Copies `count` points into a caller's array: float32, (count, 3), C-contiguous and writable,
// refused with an Error naming `what` and both counts when the rows differ.
void CopyPointsInto(pybind11::handle out, const Point3* points, size_t count,
                    const std::string& what);
// The same checks alone, before anything is read: the caller's array as a float32 array.
pybind11::array_t<float> CheckedPointBuffer(pybind11::handle out, const std::string& what);
// The same, with room for exactly `count` points (Error naming both counts otherwise).
pybind11::array_t<float> CheckedPointBuffer(pybind11::handle out, size_t count,
                                            const std::string& what);

}  // namespace qspy
