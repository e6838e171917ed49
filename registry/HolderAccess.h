// The cache operations' one window onto a CacheHolder's fields: what statistics, dumps, fill
// and flush read of a holder and the one way they release a sample. Kept in one place so the
// operations follow the holder's own interface as it grows.
#pragma once

#include <cstdint>
#include <string>

#include "cachefile/CacheHolder.h"

namespace holder {

inline int EntryCount(const CacheHolder& cache) {
    return cache.entries.Count();
}
inline const CacheEntry& Entry(const CacheHolder& cache, int index) {
    return cache.entries[index];
}
// At least 1: a holder that never loaded a file still has one sample per frame.
inline std::int32_t Steps(const CacheHolder& cache) {
    return cache.steps > 0 ? cache.steps : 1;
}
// Whole frames of the table (a last frame with only some of its samples counts).
inline std::int64_t FrameCount(const CacheHolder& cache) {
    const std::int64_t steps = Steps(cache);
    return (std::int64_t{EntryCount(cache)} + steps - 1) / steps;
}
inline bool IsMultiFile(const CacheHolder& cache) {
    return cache.multiFile != 0;
}
inline std::int32_t Fps(const CacheHolder& cache) {
    return cache.fps;
}
inline const std::wstring& FilePath(const CacheHolder& cache) {
    return cache.filePath;
}
inline int InstanceCount(const CacheHolder& cache) {
    return cache.InstanceCount();
}
inline CacheLink* InstanceAt(const CacheHolder& cache, int i) {
    return cache.instances[i];
}
inline const std::wstring& StatsText(const CacheHolder& cache) {
    return cache.statsText;
}
inline void SetStatsText(CacheHolder& cache, const std::wstring& text) {
    cache.statsText = text;
}
inline std::uint64_t TotalMemory(const CacheHolder& cache) {
    return cache.totalMemory;
}
inline void SetTotalMemory(CacheHolder& cache, std::uint64_t bytes) {
    cache.totalMemory = bytes;
}
inline std::uint64_t LoadedMemory(const CacheHolder& cache) {
    return cache.loadedMemory;
}

// Releases the sample's arrays; the loaded memory goes down only by what was really held.
inline void Release(CacheHolder& cache, int index) {
    CacheEntry& entry = cache.entries[index];
    if (cache.ReleaseEntry(entry))
        cache.loadedMemory -= entry.memSize;
}

}  // namespace holder
