/*
 * Hands out sample blocks from AllocateLargeBlock, or a null block while test failures are pending
 * or the size exceeds size_t.
 */
#include "BlockAllocation.h"

#include <limits>

namespace {
int g_failuresPending = 0;
}

LargeBlock AllocateBlock(std::uint64_t bytes) {
    if (g_failuresPending > 0) {
        --g_failuresPending;
        return nullptr;
    }
    if (bytes > std::numeric_limits<size_t>::max())
        return nullptr;
    return AllocateLargeBlock(static_cast<size_t>(bytes));
}

void FailNextBlockAllocations(int count) {
    g_failuresPending = count;
}
