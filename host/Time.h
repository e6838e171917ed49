// Host time values (ticks, 4800 per second) and validity intervals.
#pragma once

#include <cstdint>

using TimeValue = std::int32_t;

constexpr TimeValue TIME_TICKSPERSEC = 4800;
constexpr TimeValue TIME_NegInfinity = INT32_MIN;
constexpr TimeValue TIME_PosInfinity = INT32_MAX;

// A closed range of time. The empty interval is (-inf, -inf); infinite ends never move.
class Interval {
public:
    constexpr Interval() = default;
    constexpr Interval(TimeValue start, TimeValue end) : start_(start), end_(end) {}

    constexpr TimeValue Start() const { return start_; }
    constexpr TimeValue End() const { return end_; }
    constexpr void Set(TimeValue start, TimeValue end) {
        start_ = start;
        end_ = end;
    }
    constexpr void SetStart(TimeValue t) { start_ = t; }
    constexpr void SetEnd(TimeValue t) { end_ = t; }
    constexpr void SetInfinite() { Set(TIME_NegInfinity, TIME_PosInfinity); }
    constexpr void SetEmpty() { Set(TIME_NegInfinity, TIME_NegInfinity); }
    constexpr void SetInstant(TimeValue t) { Set(t, t); }

    constexpr bool Empty() const { return start_ == TIME_NegInfinity && end_ == TIME_NegInfinity; }
    constexpr bool InInterval(TimeValue t) const { return !Empty() && start_ <= t && t <= end_; }

    // Intersection; disjoint intervals give the empty interval.
    constexpr Interval operator&(const Interval& other) const {
        if (Empty() || other.Empty())
            return Interval(TIME_NegInfinity, TIME_NegInfinity);
        TimeValue s = start_ > other.start_ ? start_ : other.start_;
        TimeValue e = end_ < other.end_ ? end_ : other.end_;
        if (s > e)
            return Interval(TIME_NegInfinity, TIME_NegInfinity);
        return Interval(s, e);
    }
    constexpr Interval& operator&=(const Interval& other) { return *this = *this & other; }
    constexpr bool operator==(const Interval&) const = default;

private:
    TimeValue start_ = TIME_NegInfinity;
    TimeValue end_ = TIME_NegInfinity;
};

constexpr Interval FOREVER(TIME_NegInfinity, TIME_PosInfinity);
constexpr Interval NEVER(TIME_NegInfinity, TIME_NegInfinity);

// The scene's frame rate and ticks per frame, asked of the host at each call.
int GetFrameRate();
int GetTicksPerFrame();
