// The platform's side of large blocks (host/LargeBlock.h): zero-filled memory for a large
// array, in the system's large pages where it offers them. One implementation per platform
// (headless/PosixLargeBlock.cpp, win32/WindowsLargeBlock.cpp).
#pragma once

#include <cstddef>

namespace platform {

// Null when the system refuses.
void* MapLargeBlock(size_t bytes);
// The size of the system's large pages for MapLargeBlock, 0 when it offers none.
size_t LargePageSize();
void UnmapLargeBlock(void* block, size_t bytes);

}  // namespace platform
