// The work the shot fuzzer gives any bytes, shared with the regression replay in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes as an OBJ file, then as a point cache (PC2 by its signature, otherwise MDD), every
// sample read.
void FuzzShotBytes(const std::uint8_t* data, std::size_t size);
