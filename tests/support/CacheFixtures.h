// Small caches for tests, written by the project's writer, and loading helpers.
#pragma once

#include <string>
#include <vector>

#include "cachefile/CacheHolder.h"
#include "cachefile/ReadObserver.h"
#include "cachewriter/CacheWriter.h"

namespace qs_test {

// A triangle animated over `frames` x `steps` samples: sample 0 holds the face, its texture
// face and the texture vertices; every sample holds its own vertices, moved by its index.
cachewriter::CacheDesc TriangleCache(int frames, int steps = 1, std::uint16_t version = 6);

// Files a load refuses, each named for what is wrong with it: not a cache, a version this
// reader refuses, a cache cut short in its header, and one cut short in its samples.
struct UnreadableCache {
    const char* what;
    std::vector<unsigned char> bytes;
};
std::vector<UnreadableCache> UnreadableCaches();

// What the plug-in's caches report their loads and reads to: the host's prompt, ESC, message
// box, listener and log.
ReadObserver& HostReads();
// Loads `path` into `cache` as the registry does (the file opened and closed around the load).
int LoadPath(CacheHolder& cache, const std::wstring& path, int maintainFrameRate = 1);
// Writes `bytes` to a scratch file named `name` and loads it.
int LoadBytes(CacheHolder& cache, const std::vector<unsigned char>& bytes,
              const std::wstring& name = L"cache.hmf");
// The x coordinate TriangleCache gives the first vertex of sample `index`.
float TriangleX(int index);

}  // namespace qs_test
