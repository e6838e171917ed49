// What a cache holds, in words: the statistics text of one cache (the statistics rollout shows
// it) and the detailed dumps of one cache or of every cache of the registry, written to the
// host's scripting listener.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CacheHolder;
class CacheLink;
class CacheRegistry;
struct CacheEntry;

// The version number the dumps state (the About rollout shows it as 1.80).
constexpr int kQuillstreamVersion = 180;

// The statistics text of `cache`, used by `instances` objects: its samples and bytes. Arrays
// shared by several samples are counted once, at the sample that holds them; the bytes of
// every valid sample become the cache's total memory (a multi-file set is not walked: its
// samples live in their frame files).
std::wstring BuildStatsText(CacheHolder& cache, int instances);
// The cache's total memory, as BuildStatsText counts it, without the text; a multi-file set
// keeps the total it has.
void SumTotalMemory(CacheHolder& cache);

// Listener dumps. Each returns 1, except Dump for a link the registry does not know.
int DumpEntry(const CacheEntry& entry);
// `instances`: the objects that use the cache, in the order they joined it.
int DumpCache(const CacheHolder& cache, const std::vector<CacheLink*>& instances);
int DumpCacheIndex(const CacheRegistry& registry, int index);
int Dump(CacheRegistry& registry, CacheLink* link, std::int32_t& linkHint);
int DumpAll(const CacheRegistry& registry);
