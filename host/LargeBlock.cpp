// Large blocks: what comes from the system's pages (platform/LargePages.h, one per platform)
// and what from the heap, the rules for rounding a block to whole large pages, and the count
// of the mapped bytes.
#include "LargeBlock.h"

#include <cstdint>
#include <cstdlib>

#include "platform/LargePages.h"

namespace {

// From here on a block is mapped from the system's pages, all of them faulted in by the one
// mapping call where the platform offers it (about half the cost of a fault per page): such a
// block is written whole as soon as it is had. The heap serves smaller ones (a crowd's).
constexpr size_t kMappedFrom = size_t{256} << 10;
// From here on a block can hold a whole large page of either platform once aligned, and is
// mapped in large pages.
constexpr size_t kLargePagesFrom = size_t{2} << 20;

// A sample's block is rounded up to whole large pages only while that adds at most this
// fraction of it: a cache filled with samples grows by no more than a sixteenth.
constexpr size_t kSampleWasteDivisor = 16;

// Everything runs on the host's main thread.
std::uint64_t g_mappedBytes = 0;

// Decided by the length alone, so that the deleter, held by every array and sample, is one
// word.
bool IsMapped(size_t bytes) {
    return bytes >= kMappedFrom;
}

bool InLargePages(size_t bytes) {
    return bytes >= kLargePagesFrom;
}

// The bytes that take `bytes` up to a whole number of large pages (0 without large pages or
// when the sum would not fit).
size_t ToWholePages(size_t bytes) {
    const size_t page = platform::LargePageSize();
    if (page == 0 || bytes % page == 0 || bytes > SIZE_MAX - page)
        return 0;
    return page - bytes % page;
}

// The block's length is what it holds: the bytes asked for, or more where rounded.
LargeBlock AllocateExactly(size_t bytes) {
    if (!IsMapped(bytes))
        return LargeBlock(static_cast<unsigned char*>(std::calloc(bytes, 1)), {bytes});
    void* mapped =
        InLargePages(bytes) ? platform::MapLargeBlock(bytes) : platform::MapPrefaulted(bytes);
    if (mapped)
        g_mappedBytes += bytes;
    return LargeBlock(static_cast<unsigned char*>(mapped), {bytes});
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
    const size_t extra = ToWholePages(bytes);
    if (InLargePages(bytes) && extra <= bytes / kSampleWasteDivisor)
        bytes += extra;
    return AllocateExactly(bytes);
}

LargeBlock AllocateWholePages(size_t bytes) {
    if (bytes == 0)
        bytes = 1;
    const size_t extra = ToWholePages(bytes);
    // From half a large page on, what the rounding adds never exceeds the array itself.
    if (extra != 0 && extra <= bytes)
        bytes += extra;
    return AllocateExactly(bytes);
}

std::uint64_t LargeBlockBytesInUse() {
    return g_mappedBytes;
}
