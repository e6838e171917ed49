// Spans of cache time over which the cached vertices stay those of one sample, and the
// validity interval (in scene time) of a mesh built without interpolation.
#pragma once

#include "host/Time.h"

class CacheHolder;
class CacheLink;

// Rebuilds link.staticSpans from the entries of the link's cache, applying Hold before and
// after the cached range. A link without a cache or entries gets one span over all time.
void ComputeStaticSpans(CacheLink& link, const CacheHolder* cache);

// The scene-time interval around `sceneTime` over which a mesh built (without interpolation)
// for `cacheTime` stays the same. It contains `sceneTime` and never reaches past the next
// change of the played sample.
Interval SampleValidity(const CacheLink& link, const CacheHolder* cache, TimeValue cacheTime,
                        TimeValue sceneTime);
