// The current-frame text of the statistics rollout and the memory text of the cache rollout.
#pragma once

#include <cstdint>
#include <string>

#include "host/Time.h"

class CacheHolder;
class ZirudadaVozaraObject;

struct FrameInfoTexts {
    std::wstring frameText;
    std::wstring memoryText;
};

// Both texts for scene time t, which plays entry `index` of `cache` (may be null; an index
// outside the entries plays none).
FrameInfoTexts BuildFrameInfoTexts(const CacheHolder* cache, TimeValue t, std::int32_t index);

// What the current frame plays: its sample's index, sharing, counts and size.
std::wstring BuildFrameText(const CacheHolder* cache, TimeValue sceneTime, std::int32_t index);
// Memory held by decoded samples, and of the whole cache unless it is a multi-file set.
std::wstring BuildMemoryText(const CacheHolder* cache);
std::wstring MemoryText(std::uint64_t loaded, std::uint64_t total, bool multiFile);

// Whether a rollout that shows the texts is open (the About or the Cache rollout: all the
// object's rollouts are open together).
bool FrameInfoShown(const ZirudadaVozaraObject& object);
// Rewrites the current-frame and memory texts for scene time t, which plays entry `index` of
// `cache`, while the texts are shown; does nothing otherwise.
void UpdateFrameInfo(ZirudadaVozaraObject& object, const CacheHolder* cache, TimeValue t,
                     std::int32_t index);
