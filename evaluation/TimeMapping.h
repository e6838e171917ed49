// From scene time to cache time (offset, animated track or integrated speed), and from cache
// time to an entry index of a cache, with Hide, Hold or Repeat before and after the cache.
#pragma once

#include <cstdint>

#include "host/Control.h"
#include "host/Time.h"

class CacheHolder;
struct EvalMemo;

// timeType values.
enum TimeType : int { kTimeOffset = 0, kTimeTrackview = 1, kTimeScale = 2 };
// inType and outType values.
enum RangeType : int { kRangeHide = 0, kRangeHold = 1, kRangeRepeat = 2 };

// The speed track as the mapping reads it: the parameter's keyframe controller, or a plain
// value where the parameter has none. Reading it asks nothing of the object.
class SpeedTrack {
public:
    SpeedTrack() = default;
    explicit SpeedTrack(float constant) : constant_(constant) {}
    // Reads `control`, which must outlive the track.
    explicit SpeedTrack(const Control& control) : control_(&control) {}
    SpeedTrack(const Control&&) = delete;

    // The speed at t; narrows `valid` to the stretch around t over which it stays the same.
    float At(TimeValue t, Interval& valid) const {
        return control_ ? static_cast<float>(control_->GetValue(t, valid)) : constant_;
    }

private:
    const Control* control_ = nullptr;
    float constant_ = 1.0f;
};

// How an object maps scene time t to cache time: its time parameters as read for t.
struct TimeMap {
    int timeType = kTimeOffset;
    // Offset: whole scene frames, as stored (a script may set it far beyond its range).
    int frameOffset = 0;
    // The scene's ticks per frame: the unit of the offset and the speed's step.
    TimeValue ticksPerFrame = 160;
    // Track: the track's value at t, and the stretch around t over which it holds.
    TimeValue trackTime = 0;
    Interval trackValid = FOREVER;
    // Speed: the track, and the validity of all the object's parameters at t.
    SpeedTrack speed{};
    Interval paramsValid = FOREVER;
};

// Where a scene time plays in a cache: the cache time it maps to and that time's entry
// (negative or past the entries: none; -1 without a cache).
struct PlayedSample {
    TimeValue sceneTime = 0;
    TimeValue cacheTime = 0;
    std::int32_t index = -1;
};

// The cache time the object plays at scene time t. Narrows `valid` where the result follows
// animated parameters (track and speed); an offset leaves it alone.
TimeValue SceneToCacheTime(const TimeMap& map, TimeValue t, Interval& valid);

// The inverse of the mapping over the cache times `first` to `last`: the scene times (in
// ticks, beyond the 32-bit range where a slow speed stretches them) from the first whose cache
// time is at or after `first` to the last at or before `last`. A speed is taken as constant
// at its value at time 0, so the ends are estimates (the mapping integrates frame by frame in
// single precision); a track plays whatever times it holds, so its ends are the cache's own.
void CacheToSceneSpan(const TimeMap& map, TimeValue first, TimeValue last,
                      std::int64_t& sceneFirst, std::int64_t& sceneLast);

// The entry index for `cacheTime`. A result that is negative or not below the number of
// entries means there is no entry to show. -1 for a cache without entries or sample range.
std::int32_t CacheTimeToIndex(const CacheHolder& cache, TimeValue cacheTime, int inType,
                              int outType);
// The same with the in and out types the object applies; -1 without a cache.
std::int32_t CacheTimeToIndex(const CacheHolder* cache, TimeValue cacheTime, const EvalMemo& memo);

// Both steps: what the object plays at scene time t on `cache` (may be null).
PlayedSample SampleAt(const TimeMap& map, const EvalMemo& memo, const CacheHolder* cache,
                      TimeValue t);

// The first cache time at which entry `index` plays inside the cache (index 0 to the number of
// entries, which gives the end of the last sample): the boundaries of the mapping above. Entry
// times can fall a tick short of them when 4800 is not a multiple of fps x steps, so whatever
// must agree with the mapping (validity spans, the Repeat period) uses these.
std::int64_t IndexStartTime(const CacheHolder& cache, std::int64_t index);
// Cache ticks from the first sample to where Repeat starts again: the last entry's time less
// the first's, and a frame.
std::int64_t RepeatPeriod(const CacheHolder& cache);
