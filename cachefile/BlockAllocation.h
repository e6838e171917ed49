// The one allocation of a sample's arrays. Failure is an ordinary result, never an exception;
// tests can make the next allocations fail.
#pragma once

#include <cstdint>
#include <memory>

std::unique_ptr<unsigned char[]> AllocateBlock(std::uint64_t bytes);

// Test hook: the next `count` calls of AllocateBlock fail.
void FailNextBlockAllocations(int count);
