// Scene time to cache time (offset, animated track, integrated speed) and back for a span of
// cache times, and cache time to an entry index with Hide, Hold and Repeat at both ends. The
// mapping works on the time parameters as values; the speed is a keyframe track of its own.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "cachefile/CacheHolder.h"
#include "evaluation/TimeMapping.h"
#include "tests/evaluation/EvalFixture.h"
#include "tests/support/CacheFixtures.h"

namespace {

constexpr TimeValue kTicksPerSecond = 4800;

TimeValue Map(const TimeMap& map, TimeValue t, Interval& valid) {
    return SceneToCacheTime(map, t, valid);
}
TimeValue Map(const TimeMap& map, TimeValue t) {
    Interval valid = FOREVER;
    return Map(map, t, valid);
}

TimeMap Offset(int fps, int frames) {
    return {.timeType = kTimeOffset, .frameOffset = frames, .ticksPerFrame = kTicksPerSecond / fps};
}
TimeMap Speed(const SpeedTrack& speed, TimeValue ticksPerFrame = 160) {
    return {.timeType = kTimeScale, .ticksPerFrame = ticksPerFrame, .speed = speed};
}
Control Keys(const std::vector<Control::Key>& keys) {
    Control c;
    for (const Control::Key& k : keys)
        c.SetKey(k.time, k.value);
    return c;
}

}  // namespace

TEST(SceneTime, OffsetShiftsByWholeSceneFrames) {
    struct Case {
        int fps;
        int frameOffset;
        TimeValue t;
        TimeValue expected;
    };
    const Case cases[] = {
        {30, 10, 1600, 0},
        {30, 10, 0, -1600},
        {30, -5, 0, 800},
        {30, 0, -123, -123},
        {30, 3, -480, -960},
        {24, 2, 1000, 600},
        // Stored beyond its range by a script: the result stops at the ends of time.
        {30, 2000000000, 0, TIME_NegInfinity},
        {30, -2000000000, 5, TIME_PosInfinity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "fps " << c.fps << " offset " << c.frameOffset << " t " << c.t);
        Interval valid(-7, 7);
        EXPECT_EQ(Map(Offset(c.fps, c.frameOffset), c.t, valid), c.expected);
        EXPECT_EQ(valid, Interval(-7, 7));
    }
}

TEST(SceneTime, TrackPlaysItsValueAndNarrowsValidity) {
    const TimeMap track{.timeType = kTimeTrackview, .trackTime = 1600, .trackValid = {800, 800}};
    Interval valid(-100, 1000);
    EXPECT_EQ(Map(track, 800, valid), 1600);
    EXPECT_EQ(valid, Interval(800, 800));
    // Any other type (only a script can set one) plays the track too.
    const TimeMap other{.timeType = 7, .trackTime = 480};
    valid = Interval(-100, 100);
    EXPECT_EQ(Map(other, 20, valid), 480);
    EXPECT_EQ(valid, Interval(-100, 100));
}

TEST(SceneTime, ConstantSpeedIntegratesInSinglePrecision) {
    struct Case {
        float speed;
        TimeValue t;
        TimeValue expected;
    };
    const Case cases[] = {
        {2.0f, 0, 0},
        {2.0f, 160, 320},
        {2.0f, 170, 340},
        {2.0f, 75, 150},
        {2.0f, -170, -340},
        {0.5f, 170, 85},
        {-1.0f, 320, -320},
        {-1.0f, -330, 330},
        {1.0f, 12345, 12345},
        {1.0f, -12345, -12345},
        // A hundred frames of 0.3 summed in single precision fall just short of 4800; in
        // double precision they would not. 0.7 errs the other way.
        {0.3f, 16000, 4799},
        {0.7f, 16000, 11200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " t " << c.t);
        // A plain value and a controller without keys read alike.
        Control constant(c.speed);
        for (const SpeedTrack& speed : {SpeedTrack(c.speed), SpeedTrack(constant)}) {
            Interval valid(-9, 9);
            EXPECT_EQ(Map(Speed(speed), c.t, valid), c.expected);
            EXPECT_EQ(valid, Interval(-9, 9));  // nothing animated
        }
    }
}

TEST(SceneTime, AnimatedSpeedTakesEffectAtWholeFrames) {
    // 1.0 up to frame 10, 0.0 from frame 11 on: the frame that starts at 10 still runs at 1.0.
    const Control speed = Keys({{1600, 1.0}, {1760, 0.0}});
    const std::pair<TimeValue, TimeValue> cases[] = {
        {800, 800},   {1600, 1600}, {1680, 1680},  {1700, 1700},
        {1760, 1760}, {1920, 1760}, {16037, 1760},
    };
    for (auto [t, expected] : cases)
        EXPECT_EQ(Map(Speed(SpeedTrack(speed)), t), expected) << "t " << t;
}

TEST(SceneTime, NegativeTimesIntegrateBackwards) {
    // Speed 2.0 at frame -4 down to 1.0 at 0: the frames before 0 run at 1.25, 1.5, 1.75.
    const Control speed = Keys({{-640, 2.0}, {0, 1.0}});
    const TimeMap map = Speed(SpeedTrack(speed));
    // -1 x 1.0 (frame -1 read at 0), -1 x 1.25, then 10 ticks at the speed of frame -2.
    EXPECT_EQ(Map(map, -330), -375);
    EXPECT_EQ(Map(map, -160), -160);
    EXPECT_EQ(Map(map, -640), -880);  // -(1.0 + 1.25 + 1.5 + 1.75) frames
}

TEST(SceneTime, SpeedNarrowsValidityToTheParametersEvenAtZero) {
    for (TimeValue t : {0, 800, 4000}) {
        TimeMap map = Speed(SpeedTrack(2.0f));
        map.paramsValid = Interval(t - 5, t + 5);
        Interval valid = FOREVER;
        Map(map, t, valid);
        EXPECT_EQ(valid, Interval(t - 5, t + 5)) << t;
    }
}

// The integration reads the speed again only where the last read stops holding. Whatever the
// track, that plays what reading it at the start of every frame plays.
TEST(SceneTime, SkippingUnchangedSpeedReadsMatchesReadingEveryFrame) {
    const struct {
        const char* what;
        Control track;
    } tracks[] = {
        {"keys off the frame grid, flat and sloped, a sign change",
         Keys({{37, 0.5}, {1000, 3.0}, {1010, -1.0}, {4000, 2.25}, {4001, 2.25}})},
        {"keys on frames, a long flat run", Keys({{0, 1.0}, {480, 1.0}, {640, 0.25}, {3200, 0.25}})},
        {"one key", Keys({{-800, 0.7}})},
        {"steps of a tick", Keys({{159, 1.0}, {160, 4.0}, {161, 4.0}, {162, -2.0}})},
        {"no keys", Control(1.5)},
    };
    for (const auto& track : tracks) {
        SCOPED_TRACE(track.what);
        const Control& c = track.track;
        for (int fps : {30, 24, 7}) {
            const TimeValue tpf = kTicksPerSecond / fps;
            auto everyFrame = [&](TimeValue t) {
                float s = static_cast<float>(c.GetValue(0)), acc = 0.0f;
                TimeValue u = 0;
                for (TimeValue i = 0; i < (t < 0 ? -t : t) / tpf; ++i) {
                    u += t > 0 ? tpf : -tpf;
                    acc += t > 0 ? s : -s;
                    s = static_cast<float>(c.GetValue(u));
                }
                if (t % tpf)
                    acc += static_cast<float>(t % tpf) * s / static_cast<float>(tpf);
                return static_cast<TimeValue>(static_cast<float>(tpf) * acc);
            };
            for (TimeValue t = -6001; t <= 6001; t += 37)
                ASSERT_EQ(Map(Speed(SpeedTrack(c), tpf), t), everyFrame(t)) << fps << " fps, t " << t;
        }
    }
}

TEST(SceneTime, ExtremeSpeedStopsAtTheEndsOfTime) {
    const TimeMap map = Speed(SpeedTrack(100.0f));
    EXPECT_EQ(Map(map, 48000000), TIME_PosInfinity);
    EXPECT_EQ(Map(map, -48000000), TIME_NegInfinity);
}

// --- cache time to entry index ---

namespace {

class CacheIndex : public qs_test::EvalTest {
protected:
    void Load(int frames, int steps) {
        ASSERT_NE(obj->Load(qs_test::TriangleCache(frames, steps), L"index.hmf"), 0);
    }
    const CacheHolder& cache = obj->cache;
};

// The index for each rule, the same rule before and after the cache.
struct IndexCase {
    TimeValue cacheTime;
    std::int32_t hide, hold, repeat;
};

void CheckIndexTable(const CacheHolder& cache, const std::vector<IndexCase>& cases) {
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "cache time " << c.cacheTime);
        EXPECT_EQ(CacheTimeToIndex(cache, c.cacheTime, kRangeHide, kRangeHide), c.hide);
        EXPECT_EQ(CacheTimeToIndex(cache, c.cacheTime, kRangeHold, kRangeHold), c.hold);
        EXPECT_EQ(CacheTimeToIndex(cache, c.cacheTime, kRangeRepeat, kRangeRepeat), c.repeat);
    }
}

}  // namespace

TEST_F(CacheIndex, OneSamplePerFrame) {
    Load(10, 1);  // entries 0..9 at 0..1440 ticks; the period is 1600
    CheckIndexTable(cache,
                    {
                        {0, 0, 0, 0},
                        {159, 0, 0, 0},
                        {160, 1, 1, 1},
                        {1599, 9, 9, 9},
                        // After the end.
                        {1600, 10, 9, 0},
                        {1760, 11, 9, 1},
                        {3680, 23, 9, 3},
                        // Less than a sample before the start still truncates to entry 0.
                        {-1, 0, 0, 0},
                        {-159, 0, 0, 0},
                        // Before: Repeat walks backwards from the last entry, one cache frame each.
                        {-160, -1, 0, 9},
                        {-320, -2, 0, 8},
                        {-1440, -9, 0, 1},
                        {-1600, -10, 0, 0},
                        {-1760, -11, 0, 9},
                        {INT_MAX, 13421772, 9, 2},
                        {INT_MIN, -13421772, 0, 8},
                    });
}

TEST_F(CacheIndex, SeveralSamplesPerFrame) {
    Load(10, 2);  // entries 0..19 at 0, 80, .., 1520; the period is 1520 + 160
    CheckIndexTable(cache, {
                               {80, 1, 1, 1},
                               {1520, 19, 19, 19},
                               {1599, 19, 19, 19},
                               // Repeat runs one sample past the last entry before it folds back.
                               {1600, 20, 19, 20},
                               {1680, 21, 19, 0},
                               {1760, 22, 19, 1},
                               {-1, 0, 0, 0},
                               {-79, 0, 0, 0},
                               {-80, -1, 0, 19},
                               {-1600, -20, 0, 0},
                               {-1680, -21, 0, 0},
                               {INT_MAX, 26843545, 19, 1},
                               {INT_MIN, -26843545, 0, 19},
                           });
}

TEST_F(CacheIndex, InAndOutRulesAreIndependent) {
    Load(4, 1);
    EXPECT_EQ(CacheTimeToIndex(cache, -160, kRangeHold, kRangeRepeat), 0);
    EXPECT_EQ(CacheTimeToIndex(cache, 640 + 160, kRangeHold, kRangeRepeat), 1);
    EXPECT_EQ(CacheTimeToIndex(cache, -160, kRangeRepeat, kRangeHide), 3);
    EXPECT_EQ(CacheTimeToIndex(cache, 640, kRangeRepeat, kRangeHide), 4);
    // Unknown values hide.
    EXPECT_EQ(CacheTimeToIndex(cache, -160, 7, 7), -1);
    EXPECT_EQ(CacheTimeToIndex(cache, 640, -3, 7), 4);
}

TEST_F(CacheIndex, ACacheWithoutEntriesHasNoIndex) {
    for (int rule : {kRangeHide, kRangeHold, kRangeRepeat}) {
        EXPECT_EQ(CacheTimeToIndex(cache, 0, rule, rule), -1);
        EXPECT_EQ(CacheTimeToIndex(cache, -500, rule, rule), -1);
    }
}

// The span of scene times that plays a span of cache times, each end rounded inward; a speed
// runs backwards at its value at time 0, a track's span is the cache's own.
TEST(SceneTime, CacheSpansMapBackToSceneTime) {
    const struct {
        int timeType;
        int frameOffset;
        float speed;
        std::int64_t first, last;
    } cases[] = {
        {kTimeOffset, 0, 1.0f, 100, 7199},
        {kTimeOffset, 5, 1.0f, 900, 7999},  // 5 frames at 30 fps
        {kTimeOffset, -2, 1.0f, -220, 6879},
        {kTimeScale, 0, 2.0f, 50, 3599},
        {kTimeScale, 0, 0.7f, 143, 10284},    // 100 / 0.7 and 7199 / 0.7, inward
        {kTimeScale, 0, -1.0f, -7199, -100},  // backwards: the span turns round
        {kTimeScale, 0, 0.0f, 100, 7199},     // stopped: no span maps back
        {kTimeTrackview, 5, 2.0f, 100, 7199},
    };
    // The speed at 0 is what counts, however it goes on.
    const Control keyed = Keys({{0, 1.0}, {1600, 5.0}});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.timeType << " speed " << c.speed);
        const TimeMap map{.timeType = c.timeType,
                          .frameOffset = c.frameOffset,
                          .speed = SpeedTrack(c.speed)};
        std::int64_t first = 0;
        std::int64_t last = 0;
        CacheToSceneSpan(map, 100, 7199, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    std::int64_t first = 0;
    std::int64_t last = 0;
    CacheToSceneSpan(Speed(SpeedTrack(keyed)), 100, 7199, first, last);
    EXPECT_EQ(first, 100);
    EXPECT_EQ(last, 7199);
}
