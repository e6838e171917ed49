// Scene time to cache time, and cache time to an entry index. The speed integration runs in
// single precision and frame by frame, so every build of a scene plays the same cache times.
#include "TimeMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "EvalMemo.h"
#include "cachefile/CacheHolder.h"

namespace {

std::int32_t ClampToTime(std::int64_t v) {
    if (v < TIME_NegInfinity)
        return TIME_NegInfinity;
    if (v > TIME_PosInfinity)
        return TIME_PosInfinity;
    return static_cast<std::int32_t>(v);
}

// Truncates toward zero; values beyond the time range stop at its ends, NaN reads as 0.
std::int32_t FloatToTime(float v) {
    if (std::isnan(v))
        return 0;
    if (v <= -2147483648.0f)
        return TIME_NegInfinity;
    if (v >= 2147483648.0f)
        return TIME_PosInfinity;
    return static_cast<std::int32_t>(v);
}

// The speed track integrated over whole frames from 0 to t, each frame at the scale read at
// its start, plus the partial frame at the scale where it lies.
TimeValue IntegrateSpeed(const SpeedTrack& speed, TimeValue tpf, TimeValue t) {
    // A read stays good for as long as the scale's own validity says; reading again only when
    // u leaves it gives the same values as reading at every frame.
    Interval scaleValid = FOREVER;
    float s = speed.At(0, scaleValid);
    auto scaleAt = [&](TimeValue u) {
        if (!scaleValid.InInterval(u)) {
            scaleValid = FOREVER;
            s = speed.At(u, scaleValid);
        }
    };

    float acc = 0.0f;
    const TimeValue n = t / tpf;
    const TimeValue rem = t % tpf;
    TimeValue u = 0;
    if (t > 0) {
        for (TimeValue i = 0; i < n; ++i) {
            u += tpf;
            acc += s;
            scaleAt(u);
        }
    } else {
        for (TimeValue i = n; i < 0; ++i) {
            u -= tpf;
            acc -= s;
            scaleAt(u);
        }
    }
    if (rem != 0)
        acc += static_cast<float>(rem) * s / static_cast<float>(tpf);
    return FloatToTime(static_cast<float>(tpf) * acc);
}

}  // namespace

TimeValue SceneToCacheTime(const TimeMap& map, TimeValue t, Interval& valid) {
    switch (map.timeType) {
        case kTimeOffset: {
            const std::int64_t shift = std::int64_t{map.frameOffset} * map.ticksPerFrame;
            return ClampToTime(static_cast<std::int64_t>(t) - shift);
        }
        case kTimeScale: {
            TimeValue cacheTime = t == 0 ? 0 : IntegrateSpeed(map.speed, map.ticksPerFrame, t);
            valid &= map.paramsValid;
            return cacheTime;
        }
        default:
            valid &= map.trackValid;
            return map.trackTime;
    }
}

void CacheToSceneSpan(const TimeMap& map, TimeValue first, TimeValue last,
                      std::int64_t& sceneFirst, std::int64_t& sceneLast) {
    double a = first;
    double b = last;
    const double tpf = map.ticksPerFrame;
    if (map.timeType == kTimeOffset) {
        a += map.frameOffset * tpf;
        b += map.frameOffset * tpf;
    } else if (map.timeType == kTimeScale) {
        Interval ignored = FOREVER;
        const float s = map.speed.At(0, ignored);
        // A stopped or undefined speed plays no stretch back: the cache's own times stand.
        if (s != 0.0f && std::isfinite(s)) {
            a /= s;
            b /= s;
            if (a > b)
                std::swap(a, b);
        }
    }
    // Rounded inward to whole ticks, and kept well inside 64 bits.
    constexpr double kLimit = 4.0e18;
    sceneFirst = static_cast<std::int64_t>(std::clamp(std::ceil(a), -kLimit, kLimit));
    sceneLast = static_cast<std::int64_t>(std::clamp(std::floor(b), -kLimit, kLimit));
}

std::int64_t IndexStartTime(const CacheHolder& cache, std::int64_t index) {
    const std::int64_t start = cache.EntryCount() > 0 ? cache.EntryAt(0).time : 0;
    const std::int64_t tpf = cache.TicksPerFrame();
    const std::int64_t steps = std::max(cache.Steps(), 1);
    // The smallest offset o with steps * o / tpf >= index.
    return start + (index * tpf + steps - 1) / steps;
}

std::int64_t RepeatPeriod(const CacheHolder& cache) {
    const int count = cache.EntryCount();
    if (count == 0)
        return TIME_PosInfinity;
    return std::int64_t{cache.EntryAt(count - 1).time} - cache.EntryAt(0).time +
           cache.TicksPerFrame();
}

std::int32_t CacheTimeToIndex(const CacheHolder& cache, TimeValue cacheTime, int inType,
                              int outType) {
    if (cache.EntryCount() == 0 || !cache.HasSampleRange())
        return -1;
    const int count = cache.EntryCount();
    const std::int64_t start = count > 0 ? cache.EntryAt(0).time : 0;
    const std::int64_t tpf = cache.TicksPerFrame();
    const std::int64_t steps = cache.Steps();
    if (tpf <= 0)
        return -1;

    // 64-bit throughout: a time far from the cache times `steps` leaves the 32-bit range.
    const std::int64_t offset = static_cast<std::int64_t>(cacheTime) - start;
    const std::int64_t index = steps * offset / tpf;
    const std::int64_t period = RepeatPeriod(cache);

    if (index < 0) {
        if (inType == kRangeHold)
            return 0;
        if (inType == kRangeRepeat && period > 0) {
            const std::int64_t d = start - cacheTime;
            const std::int64_t shifted = offset + (d / period) * period;
            const std::int64_t wrapped = shifted * steps / tpf;
            return ClampToTime(wrapped < 0 ? wrapped + cache.EntryCount() : wrapped);
        }
        return ClampToTime(index);
    }
    if (index >= cache.EntryCount()) {
        if (outType == kRangeHold)
            return cache.EntryCount() - 1;
        if (outType == kRangeRepeat && period > 0) {
            const std::int64_t r = offset - (offset / period) * period;
            return ClampToTime(r * steps / tpf);
        }
        return ClampToTime(index);
    }
    return static_cast<std::int32_t>(index);
}

std::int32_t CacheTimeToIndex(const CacheHolder* cache, TimeValue cacheTime, const EvalMemo& memo) {
    return cache ? CacheTimeToIndex(*cache, cacheTime, memo.inType, memo.outType) : -1;
}

PlayedSample SampleAt(const TimeMap& map, const EvalMemo& memo, const CacheHolder* cache,
                      TimeValue t) {
    Interval ignored = FOREVER;
    const TimeValue cacheTime = SceneToCacheTime(map, t, ignored);
    return {t, cacheTime, CacheTimeToIndex(cache, cacheTime, memo)};
}
