// The memory a process holds for its data, as the benchmarks' memory figures count it: the C
// library's heap (small blocks and mapped ones) and the large arrays the host maps itself.
#pragma once

#if defined(__GLIBC__)
#include <malloc.h>

#include "host/LargeBlock.h"

namespace bench {

inline double HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd + LargeBlockBytesInUse());
}

}  // namespace bench
#endif
