#include "BlockAllocation.h"

#include <limits>
#include <new>

namespace {
int g_failuresPending = 0;
}

std::unique_ptr<unsigned char[]> AllocateBlock(std::uint64_t bytes) {
    if (g_failuresPending > 0) {
        --g_failuresPending;
        return nullptr;
    }
    if (bytes > std::numeric_limits<size_t>::max())
        return nullptr;
    return std::unique_ptr<unsigned char[]>(
        new (std::nothrow) unsigned char[static_cast<size_t>(bytes)]);
}

void FailNextBlockAllocations(int count) {
    g_failuresPending = count;
}
