// Memory for large arrays (a sample's block, a mesh's vertex and face arrays), handed out by
// the system zero-filled and, where it offers them, in its large pages: faulting in a large
// array four kilobytes at a time costs more than reading its bytes from the page cache. Small
// requests come from the ordinary heap, zero-filled too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct LargeBlockFree {
    size_t bytes = 0;
    void operator()(unsigned char* p) const;
};
using LargeBlock = std::unique_ptr<unsigned char[], LargeBlockFree>;

// `bytes` zero-filled bytes (at least one is allocated); null when the system refuses.
LargeBlock AllocateLargeBlock(size_t bytes);

// Bytes of the large blocks in use now, those taken from the system's pages rather than the
// heap (heap figures such as mallinfo do not see them).
std::uint64_t LargeBlockBytesInUse();
