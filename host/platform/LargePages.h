// The platform's side of large blocks (host/LargeBlock.h): zero-filled memory for a large
// array, in the system's large pages where it offers them. One implementation per platform
// (posix/PosixLargeBlock.cpp, windows/WindowsLargeBlock.cpp).
#pragma once

#include <cstddef>

namespace platform {

// Null when the system refuses.
void* MapLargeBlock(size_t bytes);
// The size of the system's large pages for MapLargeBlock, 0 when it offers none.
size_t LargePageSize();
// Zero-filled memory in the system's ordinary pages, all of them faulted in by this one call
// where the platform offers it (on a virtual machine about half the cost of faulting them in
// one by one as they are first written); null when the system refuses. Given back with
// UnmapLargeBlock.
void* MapPrefaulted(size_t bytes);
void UnmapLargeBlock(void* block, size_t bytes);

}  // namespace platform
