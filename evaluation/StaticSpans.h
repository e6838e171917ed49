// Spans of cache time over which the cached vertices stay those of one sample, and the
// validity interval (in scene time) of a mesh built without interpolation.
#pragma once

#include "host/Time.h"

class CacheHolder;
struct EvalMemo;

// Rebuilds memo.staticSpans from the entries of the object's cache, applying its Hold before
// and after the cached range. Without a cache or entries there is one span over all time.
void ComputeStaticSpans(EvalMemo& memo, const CacheHolder* cache);

// The scene-time interval around `sceneTime` over which a mesh built (without interpolation)
// for `cacheTime` stays the same. It contains `sceneTime` and never reaches past the next
// change of the played sample. `timeType` is how scene time maps to cache time: only a plain
// offset turns spans of cache time into spans of scene time; otherwise it is the instant.
Interval SampleValidity(const EvalMemo& memo, const CacheHolder* cache, TimeValue cacheTime,
                        TimeValue sceneTime, int timeType);
