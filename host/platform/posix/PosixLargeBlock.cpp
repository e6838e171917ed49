// Large blocks on Linux: anonymous mappings started on a huge-page boundary and advised for
// transparent huge pages, so that the kernel backs them with 2 MB pages where it can (one
// fault per 2 MB instead of one per 4 KB); smaller ones populated by the mapping call.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "host/platform/LargePages.h"

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t RoundUpToPage(size_t bytes) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

namespace platform {

size_t LargePageSize() {
    return kHugePage;
}

// A larger mapping is made and what lies before the boundary and after the block is given
// back. Only the block's own length stays mapped, so its tail past the last whole huge page
// uses ordinary pages (the rounding in LargeBlock.cpp leaves none where it applies).
void* MapLargeBlock(size_t bytes) {
    if (bytes > SIZE_MAX - kHugePage)
        return nullptr;
    const size_t span = bytes + kHugePage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
    // The block ends on the page after its last byte: the system unmaps whole pages only, and
    // a tail starting inside a page would be refused and stay mapped for the process's life.
    const std::uintptr_t end = aligned + RoundUpToPage(bytes);
    const size_t head = aligned - start;
    const size_t tail = start + span - end;
    if (head != 0)
        ::munmap(raw, head);
    if (tail != 0)
        ::munmap(reinterpret_cast<void*>(end), tail);
    auto* block = reinterpret_cast<void*>(aligned);
    // Only advice: a kernel without transparent huge pages serves the block all the same.
    ::madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void* MapPrefaulted(size_t bytes) {
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void UnmapLargeBlock(void* block, size_t bytes) {
    ::munmap(block, bytes);
}

}  // namespace platform
