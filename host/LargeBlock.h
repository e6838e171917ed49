// Memory for large arrays (a sample's block, a mesh's vertex and face arrays), handed out by
// the system zero-filled and, where it offers them, in its large pages: faulting in a large
// array four kilobytes at a time costs more than reading its bytes from the page cache. From a
// quarter of a megabyte up to a large page a block is mapped with its pages faulted in by the
// one call where the system offers it (about half the cost of a fault per page); smaller
// requests (a crowd's arrays) come from the ordinary heap, zero-filled too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct LargeBlockFree {
    size_t bytes = 0;
    void operator()(unsigned char* p) const;
};
using LargeBlock = std::unique_ptr<unsigned char[], LargeBlockFree>;
// Every mesh array and every cache entry holds one: a word more each shows in a crowd's memory.
static_assert(sizeof(LargeBlock) == 2 * sizeof(void*));

// At least `bytes` zero-filled bytes (at least one is allocated); null when the system refuses.
// For blocks of which many may be held (a cache's samples): a block from the system's pages
// keeps its length, save that its tail is rounded up to a whole large page where that adds at
// most a sixteenth of the block (a filled cache grows by no more than that; a block's last
// two megabytes faulted in four kilobytes at a time cost about 2.4 ms on a virtual machine).
LargeBlock AllocateLargeBlock(size_t bytes);
// At least `bytes` zero-filled bytes, rounded up to a whole number of the system's large pages
// from half a large page on, so that what the rounding adds never exceeds the array itself: no
// part of the array is faulted in four kilobytes at a time (on a virtual machine a 4 KB fault
// was measured at about 10 microseconds, a whole 2 MB page at about 0.2 ms: a 1 MB tail cost
// more than reading 10 MB from the page cache). For arrays that grow into the rest (a mesh's),
// a few per object. The block's length (get_deleter().bytes) says how many bytes it has.
LargeBlock AllocateWholePages(size_t bytes);

// Bytes of the large blocks in use now, those taken from the system's pages rather than the
// heap (heap figures such as mallinfo do not see them).
std::uint64_t LargeBlockBytesInUse();
