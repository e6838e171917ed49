// Large blocks on Windows: committed virtual memory, in large pages where the system grants
// them (the account holds the right to lock pages in memory; without it the request fails and
// the block is committed in ordinary pages). Smaller blocks come from the heap. Committed
// memory arrives zero-filled.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "../LargeBlock.h"

namespace {

constexpr size_t kMappedFrom = size_t{2} << 20;

// Everything runs on the host's main thread.
std::uint64_t g_mappedBytes = 0;

bool IsMapped(size_t bytes) {
    return bytes >= kMappedFrom;
}

// Large pages are asked for only for a whole number of them; the answer is the system's.
void* CommitLargePages(size_t bytes) {
    const size_t page = GetLargePageMinimum();
    if (page == 0 || bytes % page != 0)
        return nullptr;
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
}

}  // namespace

void LargeBlockFree::operator()(unsigned char* p) const {
    if (!p)
        return;
    if (IsMapped(bytes)) {
        VirtualFree(p, 0, MEM_RELEASE);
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
    void* block = CommitLargePages(bytes);
    if (!block)
        block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block)
        g_mappedBytes += bytes;
    return LargeBlock(static_cast<unsigned char*>(block), {bytes});
}

std::uint64_t LargeBlockBytesInUse() {
    return g_mappedBytes;
}
