// The platform's side of large blocks (host/LargeBlock.h): zero-filled memory for a large
// array, in the system's large pages where it offers them. One implementation per platform
// (headless/PosixLargeBlock.cpp, win32/WindowsLargeBlock.cpp).
#pragma once

#include <cstddef>

namespace platform {

// Null when the system refuses.
void* MapLargeBlock(size_t bytes);
void UnmapLargeBlock(void* block, size_t bytes);

}  // namespace platform
