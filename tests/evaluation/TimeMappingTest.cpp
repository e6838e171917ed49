// Scene time to cache time (offset, animated track, integrated speed) and back for a span of
// cache times, and cache time to an entry index with Hide, Hold and Repeat at both ends.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "cachefile/CacheHolder.h"
#include "cachewriter/CacheWriter.h"
#include "evaluation/TimeMapping.h"
#include "tests/support/TestObject.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"

namespace {

class SceneTime : public qs_test::HostTest {
protected:
    TimeValue Map(TimeValue t, Interval& valid) { return SceneToCacheTime(obj, t, valid); }
    TimeValue Map(TimeValue t) {
        Interval valid = FOREVER;
        return Map(t, valid);
    }
    void SetScaleKeys(const std::vector<Control::Key>& keys) {
        obj.block->SetValue(pb_timeType, 0, kTimeScale);
        for (const Control::Key& k : keys)
            obj.block->SetKey(pb_frameScale, k.time, static_cast<float>(k.value));
    }
    qs_test::TestObject obj;
};

struct OffsetCase {
    int fps;
    int frameOffset;
    TimeValue t;
    TimeValue expected;
};

}  // namespace

TEST_F(SceneTime, OffsetShiftsByWholeSceneFrames) {
    const OffsetCase cases[] = {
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
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "fps " << c.fps << " offset " << c.frameOffset << " t " << c.t);
        host().SetFrameRate(c.fps);
        obj.block->SetValue(pb_timeType, 0, kTimeOffset);
        obj.block->SetValue(pb_frameOffset, 0, c.frameOffset);
        Interval valid(-7, 7);
        EXPECT_EQ(Map(c.t, valid), c.expected);
        EXPECT_EQ(valid, Interval(-7, 7));
    }
}

TEST_F(SceneTime, TrackviewPlaysTheAnimatedTimeAndNarrowsValidity) {
    obj.block->SetValue(pb_timeType, 0, kTimeTrackview);
    obj.block->SetValue(pb_frameTrackview, 0, 480);
    Interval valid(-100, 100);
    EXPECT_EQ(Map(20, valid), 480);
    EXPECT_EQ(valid, Interval(-100, 100));

    obj.block->SetKey(pb_frameTrackview, 0, 0);
    obj.block->SetKey(pb_frameTrackview, 1600, 3200);
    valid = FOREVER;
    EXPECT_EQ(Map(800, valid), 1600);
    EXPECT_EQ(valid, Interval(800, 800));
    valid = FOREVER;
    EXPECT_EQ(Map(-50, valid), 0);
    EXPECT_EQ(valid, Interval(TIME_NegInfinity, 0));
}

struct ScaleCase {
    float scale;
    TimeValue t;
    TimeValue expected;
};

TEST_F(SceneTime, ConstantScaleIntegratesInSinglePrecision) {
    const ScaleCase cases[] = {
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
    obj.block->SetValue(pb_timeType, 0, kTimeScale);
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " t " << c.t);
        obj.block->SetValue(pb_frameScale, 0, c.scale);
        Interval valid(-9, 9);
        EXPECT_EQ(Map(c.t, valid), c.expected);
        EXPECT_EQ(valid, Interval(-9, 9));  // nothing animated
    }
}

TEST_F(SceneTime, AnimatedScaleTakesEffectAtWholeFrames) {
    // 1.0 up to frame 10, 0.0 from frame 11 on: the frame that starts at 10 still runs at 1.0.
    SetScaleKeys({{1600, 1.0}, {1760, 0.0}});
    const std::pair<TimeValue, TimeValue> cases[] = {
        {800, 800},   {1600, 1600}, {1680, 1680},  {1700, 1700},
        {1760, 1760}, {1920, 1760}, {16037, 1760},
    };
    for (auto [t, expected] : cases)
        EXPECT_EQ(Map(t), expected) << "t " << t;
}

TEST_F(SceneTime, NegativeTimesIntegrateBackwards) {
    // Scale 2.0 at frame -4 down to 1.0 at 0: the frames before 0 run at 1.25, 1.5, 1.75.
    SetScaleKeys({{-640, 2.0}, {0, 1.0}});
    // -1 x 1.0 (frame -1 read at 0), -1 x 1.25, then 10 ticks at the scale of frame -2.
    EXPECT_EQ(Map(-330), -375);
    EXPECT_EQ(Map(-160), -160);
    EXPECT_EQ(Map(-640), -880);  // -(1.0 + 1.25 + 1.5 + 1.75) frames
}

TEST_F(SceneTime, ScaleNarrowsValidityToTheBlockEvenAtZero) {
    SetScaleKeys({{0, 1.0}, {1600, 2.0}});
    Interval valid = FOREVER;
    EXPECT_EQ(Map(0, valid), 0);
    EXPECT_EQ(valid, Interval(0, 0));
    valid = FOREVER;
    Map(800, valid);
    EXPECT_EQ(valid, Interval(800, 800));
    valid = FOREVER;
    Map(4000, valid);
    EXPECT_EQ(valid, Interval(1600, TIME_PosInfinity));
}

TEST_F(SceneTime, SkippingUnchangedScaleReadsMatchesReadingEveryFrame) {
    // Keys off the frame grid, flat and sloped stretches, a sign change.
    SetScaleKeys({{37, 0.5}, {1000, 3.0}, {1010, -1.0}, {4000, 2.25}, {4001, 2.25}});
    auto everyFrame = [&](TimeValue t) {
        const TimeValue tpf = GetTicksPerFrame();
        float s = obj.block->GetFloat(pb_frameScale, 0), acc = 0.0f;
        TimeValue u = 0;
        for (TimeValue i = 0; i < (t < 0 ? -t : t) / tpf; ++i) {
            u += t > 0 ? tpf : -tpf;
            acc += t > 0 ? s : -s;
            s = obj.block->GetFloat(pb_frameScale, u);
        }
        if (t % tpf)
            acc += static_cast<float>(t % tpf) * s / static_cast<float>(tpf);
        return static_cast<TimeValue>(static_cast<float>(tpf) * acc);
    };
    for (int fps : {30, 24, 7}) {
        host().SetFrameRate(fps);
        for (TimeValue t = -6001; t <= 6001; t += 37)
            ASSERT_EQ(Map(t), everyFrame(t)) << t;
    }
}

TEST_F(SceneTime, ExtremeScaleStopsAtTheEndsOfTime) {
    obj.block->SetValue(pb_timeType, 0, kTimeScale);
    obj.block->SetValue(pb_frameScale, 0, 100.0f);
    EXPECT_EQ(Map(48000000), TIME_PosInfinity);
    EXPECT_EQ(Map(-48000000), TIME_NegInfinity);
}

// --- cache time to entry index ---

namespace {

class CacheIndex : public qs_test::HostTest {
protected:
    void Load(int frames, int steps) {
        std::wstring path = qs_test::ScratchPath(L"index.hmf");
        ASSERT_TRUE(cachewriter::WriteCacheFile(qs_test::TriangleCache(frames, steps), path));
        ASSERT_NE(qs_test::LoadPath(cache, path), 0);
    }
    CacheHolder cache;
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
TEST_F(SceneTime, CacheSpansMapBackToSceneTime) {
    const struct {
        int timeType;
        int frameOffset;
        float scale;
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
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.timeType << " scale " << c.scale);
        obj.block->SetValue(pb_timeType, 0, c.timeType);
        obj.block->SetValue(pb_frameOffset, 0, c.frameOffset);
        obj.block->SetValue(pb_frameScale, 0, c.scale);
        std::int64_t first = 0;
        std::int64_t last = 0;
        CacheToSceneSpan(obj, 100, 7199, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}
