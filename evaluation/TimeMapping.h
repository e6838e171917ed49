// From scene time to cache time (offset, animated track or integrated speed), and from cache
// time to an entry index of a cache, with Hide, Hold or Repeat before and after the cache.
#pragma once

#include <cstdint>

#include "host/Time.h"

class CacheHolder;
class CacheLinkOwner;

// timeType values.
enum TimeType : int { kTimeOffset = 0, kTimeTrackview = 1, kTimeScale = 2 };
// inType and outType values.
enum RangeType : int { kRangeHide = 0, kRangeHold = 1, kRangeRepeat = 2 };

// The cache time the object plays at scene time t. Narrows `valid` where the result follows
// animated parameters (track and speed); an offset leaves it alone.
TimeValue SceneToCacheTime(const CacheLinkOwner& object, TimeValue t, Interval& valid);

// The entry index for `cacheTime`. A result that is negative or not below the number of
// entries means there is no entry to show. -1 for a cache without entries or sample range.
std::int32_t CacheTimeToIndex(const CacheHolder& cache, TimeValue cacheTime, int inType,
                              int outType);
