// The one allocation of a sample's arrays: a large block (host/LargeBlock.h), in the system's
// large pages where it offers them. Failure is an ordinary result, never an exception; tests
// can make the next allocations fail.
#pragma once

#include <cstdint>

#include "host/LargeBlock.h"

LargeBlock AllocateBlock(std::uint64_t bytes);

// Test hook: the next `count` calls of AllocateBlock fail.
void FailNextBlockAllocations(int count);
