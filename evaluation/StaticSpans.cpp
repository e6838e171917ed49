// Static spans of a cache and the validity of a non-interpolated build.
//
// Cache times map to entry indices with truncation toward zero (CacheTimeToIndex), so before
// the cache a sample shows for the sample interval that ends at its time, and the times within
// one sample interval before the first sample already show it. The validity computed here
// follows that mapping, so the host never keeps a mesh past a change of the played sample.
#include "StaticSpans.h"

#include <algorithm>
#include <cstdint>

#include "EvalMemo.h"
#include "TimeMapping.h"
#include "cachefile/CacheHolder.h"

namespace {

constexpr std::int64_t kNeg = TIME_NegInfinity;
constexpr std::int64_t kPos = TIME_PosInfinity;

// A finite time kept finite: values beyond the range stop one tick short of the infinities.
TimeValue Finite(std::int64_t v) {
    return static_cast<TimeValue>(std::clamp(v, kNeg + 1, kPos - 1));
}

// A cache time moved by d into scene time; the infinite ends stay where they are.
TimeValue Shift(std::int64_t x, std::int64_t d) {
    if (x <= kNeg || x >= kPos)
        return static_cast<TimeValue>(std::clamp(x, kNeg, kPos));
    return Finite(x + d);
}

Interval Shifted(const Interval& span, std::int64_t d) {
    return Interval(Shift(span.Start(), d), Shift(span.End(), d));
}

// The span that holds t; the spans are ordered and do not overlap.
const Interval* FindSpan(const Tab<Interval>& spans, std::int64_t t) {
    const auto after =
        std::upper_bound(spans.begin(), spans.end(), t,
                         [](std::int64_t v, const Interval& s) { return v < s.Start(); });
    if (after == spans.begin())
        return nullptr;
    const Interval& s = *(after - 1);
    return t <= s.End() ? &s : nullptr;
}

// The span that holds t when it is the hinted one or the one after it (forward playback);
// null otherwise. A hit becomes the next hint.
const Interval* HintedSpan(const EvalMemo& memo, std::int64_t t) {
    const Tab<Interval>& spans = memo.staticSpans;
    const int n = spans.Count();
    for (int i = memo.spanHint; i >= 0 && i < n && i <= memo.spanHint + 1; ++i) {
        const Interval& s = spans[i];
        if (t < s.Start())
            return nullptr;
        if (t <= s.End()) {
            memo.spanHint = i;
            return &s;
        }
    }
    return nullptr;
}

// What entry `i` shows: the entries whose vertices, faces (with their texture faces) and
// texture vertices it takes, and how many of each. Two entries that show the same show the same
// mesh; an entry that shows nothing is all -1.
struct Shown {
    std::int32_t verts = -1;
    std::int32_t faces = -1;
    std::int32_t tverts = -1;
    std::uint32_t numVerts = 0;
    std::uint32_t numFaces = 0;
    std::uint32_t numTVerts = 0;

    bool operator==(const Shown&) const = default;
};

Shown ShownBy(const CacheHolder& cache, int i) {
    const CacheEntry& e = cache.EntryAt(i);
    if (!e.valid)
        return {};
    // Sharing is followed for the faces and texture vertices as for the vertices: a file may
    // share an entry's vertices and still give it other faces.
    const auto source = [i](std::int32_t index) { return index == -1 ? i : index; };
    return {source(e.vertIndex), source(e.faceIndex), source(e.tvertIndex),
            e.numVerts,          e.numFaces,          e.numTVerts};
}

}  // namespace

void ComputeStaticSpans(EvalMemo& memo, const CacheHolder* cache) {
    Tab<Interval>& spans = memo.staticSpans;
    spans.ZeroCount();
    const int count = cache ? cache->EntryCount() : 0;
    if (count == 0) {
        spans.Append(FOREVER);
    } else {
        // A span lasts while the samples show the same mesh: an entry that repeats the
        // vertices, faces and texture vertices of the sample before extends it, any other
        // starts a new one. An entry may share the arrays of a sample other than the one before
        // it (a frame file sharing another frame's), and then its mesh changes there too.
        // Spans follow the index mapping's boundaries, not the entries' own times, which can
        // fall a tick before them.
        std::int64_t start = IndexStartTime(*cache, 0);
        Shown shown = ShownBy(*cache, 0);
        for (int i = 1; i < count; ++i) {
            const Shown source = ShownBy(*cache, i);
            if (source == shown)
                continue;
            shown = source;
            const std::int64_t time = IndexStartTime(*cache, i);
            if (time > start) {
                spans.Append(Interval(Finite(start), Finite(time - 1)));
                start = time;
            }
        }
        // The last span lasts until the last sample ends.
        const std::int64_t end = IndexStartTime(*cache, count) - 1;
        spans.Append(Interval(Finite(start), static_cast<TimeValue>(std::min(end, kPos))));
    }
    // Held by every object for as long as it plays: no room beyond the spans.
    spans.Shrink();
    memo.spanHint = 0;
    if (memo.inType == kRangeHold)
        spans[0].SetStart(TIME_NegInfinity);
    if (memo.outType == kRangeHold)
        spans[spans.Count() - 1].SetEnd(TIME_PosInfinity);
}

Interval SampleValidity(const EvalMemo& memo, const CacheHolder* cache, TimeValue cacheTime,
                        TimeValue sceneTime, int timeType) {
    const Tab<Interval>& spans = memo.staticSpans;
    const int n = spans.Count();
    if (n == 0)
        return FOREVER;
    const std::int64_t c = cacheTime;
    const std::int64_t d = std::int64_t{sceneTime} - c;
    // A time inside one of the spans is neither before nor after the cache: its span is the
    // answer (the one span over all time included, which stays all time when shifted).
    if (timeType == kTimeOffset)
        if (const Interval* s = HintedSpan(memo, c))
            return Shifted(*s, d);

    const std::int64_t first = spans[0].Start();
    const std::int64_t lastStart = spans[n - 1].Start();
    const std::int64_t lastEnd = spans[n - 1].End();
    if (n == 1 && first == kNeg && lastEnd == kPos)
        return FOREVER;

    const Interval instant(sceneTime, sceneTime);
    // Cache times turn into scene times by a constant shift only under a plain offset; an
    // animated track or a speed moves them at another rate.
    if (timeType != kTimeOffset)
        return instant;

    const std::int64_t tpf = cache ? cache->TicksPerFrame() : GetTicksPerFrame();
    const std::int64_t steps = cache ? std::max<std::int64_t>(cache->Steps(), 1) : 1;
    // Times less than this before a sample's time already map to it.
    const std::int64_t lead = tpf > 0 ? (tpf + steps - 1) / steps : 1;

    bool repeatBefore = false;
    bool repeatAfter = false;
    if (c <= first - lead) {
        if (memo.inType == kRangeRepeat)
            repeatBefore = true;
        else if (memo.inType == kRangeHold)
            return Interval(TIME_NegInfinity, Shift(spans[0].End(), d));
        else
            return Interval(TIME_NegInfinity, Shift(first - lead, d));
    } else if (c > lastEnd) {
        if (memo.outType == kRangeRepeat)
            repeatAfter = true;
        else if (memo.outType == kRangeHold)
            return Interval(Shift(lastStart, d), TIME_PosInfinity);
        else
            return Interval(Shift(lastEnd + 1, d), TIME_PosInfinity);
    }

    if (!repeatBefore && !repeatAfter) {
        if (const Interval* s = FindSpan(spans, c)) {
            memo.spanHint = static_cast<std::int32_t>(s - &spans[0]);
            return Shifted(*s, d);
        }
        // Less than a sample before the first sample, which already shows there.
        return Interval(Shift(first - lead + 1, d), Shift(spans[0].End(), d));
    }

    // Repeat: fold the time into the cache's first loop, find its span there, and bring the
    // span (cut to that loop) back to the requested loop.
    const int count = cache ? cache->EntryCount() : 0;
    if (count == 0 || tpf <= 0)
        return instant;
    const std::int64_t start = cache->EntryAt(0).time;
    const std::int64_t period = RepeatPeriod(*cache);
    if (period <= 0)
        return instant;
    std::int64_t lag = 0;
    if (repeatBefore) {
        // Before the cache a sample shows for the interval ending at its time: with one
        // sample per frame, that is the loop after the cache moved by a frame less a tick.
        // Several samples per frame wrap differently; no span is claimed for them.
        if (steps != 1)
            return instant;
        lag = tpf - 1;
    }
    const std::int64_t x = c + lag;
    std::int64_t r = (x - start) % period;
    if (r < 0)
        r += period;
    const std::int64_t p = start + r;
    const std::int64_t toRequested = c - p;
    const std::int64_t loopLo = start;
    const std::int64_t loopHi = start + period - 1;

    std::int64_t a = 0;
    std::int64_t b = -1;
    if (const Interval* s = FindSpan(spans, p)) {
        a = std::max<std::int64_t>(s->Start(), loopLo);
        b = std::min<std::int64_t>(s->End(), loopHi);
    }
    if (a > b) {
        // Past the last sample of the loop nothing shows until the loop starts again.
        a = std::max(lastEnd + 1, loopLo);
        b = loopHi;
    }
    if (p < a || p > b)
        return instant;
    return Interval(Finite(a + toRequested + d), Finite(b + toRequested + d));
}
