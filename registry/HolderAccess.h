// The cache operations' one window onto a CacheHolder: what statistics, dumps, fill and flush
// read of a holder and the one way they release a sample, kept in one place.
#pragma once

#include <cstdint>
#include <string>

#include "cachefile/CacheHolder.h"

namespace holder {

inline int EntryCount(const CacheHolder& cache) {
    return cache.EntryCount();
}
inline const CacheEntry& Entry(const CacheHolder& cache, int index) {
    return cache.EntryAt(index);
}
// At least 1: a holder that never loaded a file still has one sample per frame.
inline std::int32_t Steps(const CacheHolder& cache) {
    return cache.Steps() > 0 ? cache.Steps() : 1;
}
// Whole frames of the table (a last frame with only some of its samples counts).
inline std::int64_t FrameCount(const CacheHolder& cache) {
    const std::int64_t steps = Steps(cache);
    return (std::int64_t{EntryCount(cache)} + steps - 1) / steps;
}
inline bool IsMultiFile(const CacheHolder& cache) {
    return cache.IsMultiFile();
}
inline std::int32_t Fps(const CacheHolder& cache) {
    return cache.Fps();
}
inline const std::wstring& FilePath(const CacheHolder& cache) {
    return cache.FilePath();
}
inline std::uint64_t TotalMemory(const CacheHolder& cache) {
    return cache.TotalMemory();
}
inline void SetTotalMemory(CacheHolder& cache, std::uint64_t bytes) {
    cache.SetTotalMemory(bytes);
}
inline std::uint64_t LoadedMemory(const CacheHolder& cache) {
    return cache.LoadedMemory();
}

// Releases the sample's arrays; the holder lowers its loaded memory only by what was held.
inline void Release(CacheHolder& cache, int index) {
    cache.ReleaseEntry(cache.EntryAt(index));
}

}  // namespace holder
