// From scene time to cache time (offset, animated track or integrated speed), and from cache
// time to an entry index of a cache, with Hide, Hold or Repeat before and after the cache.
#pragma once

#include <cstdint>

#include "host/Time.h"

class CacheHolder;
struct EvalMemo;

// timeType values.
enum TimeType : int { kTimeOffset = 0, kTimeTrackview = 1, kTimeScale = 2 };
// inType and outType values.
enum RangeType : int { kRangeHide = 0, kRangeHold = 1, kRangeRepeat = 2 };

// The object's time parameters as the mapping reads them: plain copies of the type and the
// offset, and the two animated parameters read at a time. The object implements it.
class TimeTracks {
public:
    // Plain copies of parameters the object keeps (read at time 0, refreshed on each change).
    virtual int MirrorTimeType() const = 0;
    virtual int MirrorFrameOffset() const = 0;

    // Animatable parameters at t. Each narrows `valid` to the stretch around t over which its
    // value stays the same.
    virtual TimeValue FrameTrackviewAt(TimeValue t, Interval& valid) const = 0;
    virtual float FrameScaleAt(TimeValue t, Interval& valid) const = 0;
    // The validity of all the object's parameters at t.
    virtual Interval ParamBlockValidity(TimeValue t) const = 0;

protected:
    ~TimeTracks() = default;
};

// The cache time the object plays at scene time t. Narrows `valid` where the result follows
// animated parameters (track and speed); an offset leaves it alone.
TimeValue SceneToCacheTime(const TimeTracks& tracks, TimeValue t, Interval& valid);

// The entry index for `cacheTime`. A result that is negative or not below the number of
// entries means there is no entry to show. -1 for a cache without entries or sample range.
std::int32_t CacheTimeToIndex(const CacheHolder& cache, TimeValue cacheTime, int inType,
                              int outType);
// The same with the in and out types the object applies; -1 without a cache.
std::int32_t CacheTimeToIndex(const CacheHolder* cache, TimeValue cacheTime, const EvalMemo& memo);

// The first cache time at which entry `index` plays inside the cache (index 0 to the number of
// entries, which gives the end of the last sample): the boundaries of the mapping above. Entry
// times can fall a tick short of them when 4800 is not a multiple of fps x steps, so whatever
// must agree with the mapping (validity spans, the Repeat period) uses these.
std::int64_t IndexStartTime(const CacheHolder& cache, std::int64_t index);
// Cache ticks from the first sample to where Repeat starts again: the last entry's time less
// the first's, and a frame.
std::int64_t RepeatPeriod(const CacheHolder& cache);
