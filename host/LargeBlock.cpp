// Large blocks: what comes from the system's pages (LargePages.h, one per platform)
// and what from the heap, and the count of the mapped bytes.
#include "LargeBlock.h"

#include <cstdint>
#include <cstdlib>

#include "LargePages.h"

namespace {

// Below this a block cannot hold a whole large page of either platform once aligned: the heap
// serves it.
constexpr size_t kMappedFrom = size_t{2} << 20;

// Everything runs on the host's main thread.
std::uint64_t g_mappedBytes = 0;

bool IsMapped(size_t bytes) {
    return bytes >= kMappedFrom;
}

}  // namespace

void LargeBlockFree::operator()(unsigned char* p) const {
    if (!p)
        return;
    if (IsMapped(bytes)) {
        platform::UnmapLargeBlock(p, bytes);
        g_mappedBytes -= bytes;
    } else {
        std::free(p);
    }
}

LargeBlock AllocateLargeBlock(size_t bytes) {
    if (bytes == 0)
        bytes = 1;
    if (!IsMapped(bytes))
        return LargeBlock(static_cast<unsigned char*>(std::calloc(bytes, 1)), {bytes});
    auto* block = static_cast<unsigned char*>(platform::MapLargeBlock(bytes));
    if (block)
        g_mappedBytes += bytes;
    return LargeBlock(block, {bytes});
}

LargeBlock AllocateWholePages(size_t bytes) {
    const size_t page = platform::LargePageSize();
    if (IsMapped(bytes) && page != 0 && bytes % page != 0 && bytes <= SIZE_MAX - page)
        bytes += page - bytes % page;
    return AllocateLargeBlock(bytes);
}

std::uint64_t LargeBlockBytesInUse() {
    return g_mappedBytes;
}
