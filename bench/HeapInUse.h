// The memory a process holds for its data, as the benchmarks' memory figures count it. With
// glibc: the C library's heap (small blocks and mapped ones) and the large arrays the host maps
// itself. On Windows: the blocks in use in the process heaps, and the committed private memory
// outside them (the heaps' large requests, the host's large arrays).
// QS_BENCH_HEAP_IN_USE says whether the platform tells it.
#pragma once

#if defined(__GLIBC__)
#include <malloc.h>

#include "host/LargeBlock.h"

#define QS_BENCH_HEAP_IN_USE 1

namespace bench {

inline double HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd + LargeBlockBytesInUse());
}

// Gives free heap memory back to the system, so that a figure taken next starts from the heap
// in use.
inline void TrimHeap() {
    malloc_trim(0);
}

}  // namespace bench

#elif defined(_WIN32)
#include "host/SystemWindows.h"

#include <algorithm>
#include <array>

#define QS_BENCH_HEAP_IN_USE 1

namespace bench {

// The reservations the process heaps keep their small blocks in.
struct HeapRegions {
    std::array<const void*, 512> bases{};
    size_t count = 0;
    bool Holds(const void* base) const {
        return std::find(bases.begin(), bases.begin() + count, base) != bases.begin() + count;
    }
};

inline const void* ReservationOf(const void* p) {
    MEMORY_BASIC_INFORMATION region{};
    return VirtualQuery(p, &region, sizeof region) == sizeof region ? region.AllocationBase
                                                                    : nullptr;
}

// Blocks in use within the heaps' own regions; the regions are noted. A block of its own
// reservation (a large request) is left to the count of committed memory below, as some heap
// walks list such blocks and others do not.
inline double HeapBlocksInUse(HeapRegions& regions) {
    std::array<HANDLE, 64> heaps{};
    const DWORD n = std::min<DWORD>(GetProcessHeaps(64, heaps.data()), 64);
    double bytes = 0;
    for (DWORD i = 0; i < n; ++i) {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_REGION) && regions.count < regions.bases.size())
                regions.bases[regions.count++] = ReservationOf(entry.lpData);
            else if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) &&
                     (entry.cbData < 65536 || regions.Holds(ReservationOf(entry.lpData))))
                bytes += static_cast<double>(entry.cbData);
        }
        HeapUnlock(heaps[i]);
    }
    return bytes;
}

// The process's committed private memory outside the heaps' regions: the heaps' large
// requests, the host's large arrays, and what does not change (stacks and the like).
inline double CommittedOutsideHeaps(const HeapRegions& regions) {
    double bytes = 0;
    MEMORY_BASIC_INFORMATION region{};
    const char* at = nullptr;
    while (VirtualQuery(at, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE &&
            !regions.Holds(region.AllocationBase))
            bytes += static_cast<double>(region.RegionSize);
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at)
            break;
        at = next;
    }
    return bytes;
}

inline double HeapInUse() {
    HeapRegions regions;
    const double blocks = HeapBlocksInUse(regions);
    return blocks + CommittedOutsideHeaps(regions);
}

// Decommits what the process heaps hold free, where they can.
inline void TrimHeap() {
    std::array<HANDLE, 64> heaps{};
    const DWORD n = std::min<DWORD>(GetProcessHeaps(64, heaps.data()), 64);
    for (DWORD i = 0; i < n; ++i)
        HeapCompact(heaps[i], 0);
}

}  // namespace bench
#endif
