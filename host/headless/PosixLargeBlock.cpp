// Large blocks on Linux: anonymous mappings started on a huge-page boundary and advised for
// transparent huge pages, so that the kernel backs them with 2 MB pages where it can (one
// fault per 2 MB instead of one per 4 KB). Smaller blocks come from the heap.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "../LargeBlock.h"

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Below this a block cannot hold a whole huge page once aligned: the heap serves it.
constexpr size_t kMappedFrom = kHugePage;

// Everything runs on the host's main thread.
std::uint64_t g_mappedBytes = 0;

bool IsMapped(size_t bytes) {
    return bytes >= kMappedFrom;
}

// A mapping of `bytes` that starts on a huge-page boundary: a larger mapping is made and
// what lies before the boundary and after the block is given back. Only the block's own
// length stays mapped, so its tail past the last whole huge page uses ordinary pages.
unsigned char* MapAligned(size_t bytes) {
    if (bytes > SIZE_MAX - kHugePage)
        return nullptr;
    const size_t span = bytes + kHugePage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
    const size_t head = aligned - start;
    const size_t tail = span - head - bytes;
    if (head != 0)
        ::munmap(raw, head);
    if (tail != 0)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    auto* block = reinterpret_cast<unsigned char*>(aligned);
    // Only advice: a kernel without transparent huge pages serves the block all the same.
    ::madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

}  // namespace

void LargeBlockFree::operator()(unsigned char* p) const {
    if (!p)
        return;
    if (IsMapped(bytes)) {
        ::munmap(p, bytes);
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
    unsigned char* block = MapAligned(bytes);
    if (block)
        g_mappedBytes += bytes;
    return LargeBlock(block, {bytes});
}

std::uint64_t LargeBlockBytesInUse() {
    return g_mappedBytes;
}
