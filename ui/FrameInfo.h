// The current-frame text of the statistics rollout and the memory text of the cache rollout.
#pragma once

#include <cstdint>
#include <string>

#include "host/Time.h"

class CacheHolder;
class CacheLink;
class CacheLinkOwner;
class CacheRegistry;
class ZirudadaVozaraObject;

struct FrameInfoTexts {
    std::wstring frameText;
    std::wstring memoryText;
};

// Both texts for scene time t, for the object's cache in `registry`.
FrameInfoTexts BuildFrameInfoTexts(CacheRegistry& registry, CacheLinkOwner& object, TimeValue t);

// What the current frame plays: its sample's index, sharing, counts and size.
std::wstring BuildFrameText(const CacheHolder* cache, const CacheLink& link, TimeValue sceneTime,
                            TimeValue cacheTime);
// Memory held by decoded samples, and of the whole cache unless it is a multi-file set.
std::wstring BuildMemoryText(const CacheHolder* cache);
std::wstring MemoryText(std::uint64_t loaded, std::uint64_t total, bool multiFile);

// Rewrites the current-frame and memory texts for scene time t while the About or the Cache
// rollout of the object is open; does nothing otherwise.
void UpdateFrameInfo(ZirudadaVozaraObject& object, TimeValue t);
