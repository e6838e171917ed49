// Large blocks on Windows: committed virtual memory, in large pages where the system grants
// them (the account holds the right to lock pages in memory; without it the request fails and
// the block is committed in ordinary pages). Committed memory arrives zero-filled.
#include "host/SystemWindows.h"

#include "host/platform/LargePages.h"

namespace platform {

void* MapLargeBlock(size_t bytes) {
    // Large pages are asked for only for a whole number of them. Once the system refuses the
    // request itself (most accounts lack the right; Wine takes no such flag), they are not
    // asked for again: that answer would not change. Too little contiguous memory may, so that
    // refusal is not kept. Blocks are mapped on the host's main thread only.
    static bool refused = false;
    const size_t page = GetLargePageMinimum();
    if (!refused && page != 0 && bytes % page == 0) {
        if (void* block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES,
                                       PAGE_READWRITE))
            return block;
        const DWORD why = GetLastError();
        refused = why == ERROR_PRIVILEGE_NOT_HELD || why == ERROR_INVALID_PARAMETER;
    }
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

size_t LargePageSize() {
    return GetLargePageMinimum();
}

// Committed pages are faulted in as they are first written: there is no call that faults them
// in at once.
void* MapPrefaulted(size_t bytes) {
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void UnmapLargeBlock(void* block, size_t /*bytes*/) {
    VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace platform
