// Adaptive display degradation: the time-budget rule, the regimes, selection changes and the
// display step, with the performance counter driven by the test (draws take as long as the
// test says).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "evaluation/Adaptive.h"
#include "host/PerformanceCounter.h"
#include "host/headless/HeadlessHost.h"
#include "plugin/ZirudadaVozaraClassDesc.h"
#include "tests/support/TestObject.h"
#include "tests/support/TestRegistry.h"

using qs_test::TestObject;

namespace {

constexpr std::int64_t kCountsPerSecond = 1000000;

class AdaptiveDisplayTest : public qs_test::RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        host().UseFakePerformanceCounter(kCountsPerSecond);
        obj = std::make_unique<TestObject>();
        node.SetObjectRef(obj->object);
    }
    void TearDown() override {
        obj.reset();
        RegistryTest::TearDown();
    }

    AdaptiveState& state() { return obj->state.adaptive; }
    // Every mesh draw from now on takes `seconds`.
    void DrawsTake(double seconds) {
        obj->onDraw = [this, seconds] { host().AdvancePerformanceCounterSeconds(seconds); };
    }
    // Displays at `t` and returns the skip factor that display used.
    int Display(TimeValue t = 0) {
        std::int32_t used = 0;
        auto draw = obj->onDraw;
        obj->onDraw = [&, draw] {
            used = state().skipFactor;
            if (draw)
                draw();
        };
        AdaptiveDisplay(*obj, t, &node, nullptr, 0);
        obj->onDraw = draw;
        return used;
    }

    INode node{L"Mesh01"};
    std::unique_ptr<TestObject> obj;
};

// --- the time-budget rule ---

TEST(AdaptSkip, SequencesUpToTheMaximumAndBackDown) {
    AdaptiveState s;
    std::vector<int> up;
    for (int i = 0; i < 6; ++i) {
        AdaptSkip(s, 1.0f, 2.0f, 50);
        up.push_back(s.skipFactor);
    }
    EXPECT_EQ(up, (std::vector<int>{3, 9, 27, 50, 50, 50}));

    std::vector<int> down;
    for (int i = 0; i < 4; ++i) {
        AdaptSkip(s, 1.2f, 1.0f, 50);
        down.push_back(s.skipFactor);
    }
    EXPECT_EQ(down, (std::vector<int>{16, 5, 1, 1}));
}

TEST(AdaptSkip, Table) {
    struct Case {
        const char* name;
        int skip;
        float budget, measured;
        int max;
        int expected;
    };
    const Case cases[] = {
        {"ratio exactly 0.85 is in the dead band", 9, 0.85f, 1.0f, 50, 9},
        {"ratio exactly 1.15 is in the dead band", 9, 1.15f, 1.0f, 50, 9},
        {"just below the band multiplies", 9, 0.84f, 1.0f, 50, 27},
        {"just above the band divides", 9, 1.16f, 1.0f, 50, 3},
        {"a draw measured at 0 divides", 9, 1.0f, 0.0f, 50, 3},
        {"a draw measured at 0 keeps 1", 1, 1.0f, 0.0f, 50, 1},
        {"no budget and no time is no number: multiplies", 1, 0.0f, 0.0f, 50, 3},
        {"above the maximum drops to it", 80, 1.0f, 2.0f, 50, 50},
        {"at the maximum stays", 50, 1.0f, 2.0f, 50, 50},
        {"a maximum below 1 still leaves at least 1", 3, 1.0f, 2.0f, 0, 1},
    };
    for (const Case& c : cases) {
        AdaptiveState s;
        s.skipFactor = c.skip;
        AdaptSkip(s, c.budget, c.measured, c.max);
        EXPECT_EQ(s.skipFactor, c.expected) << c.name;
    }
}

// --- regimes ---

TEST_F(AdaptiveDisplayTest, UseSelectedSettingCopiesTheSelectedGroup) {
    obj->Set(pb_nonselectedFaces, 7);
    obj->Set(pb_playbackMax, 9);
    EXPECT_EQ(obj->mirror.nonSelected.faces, 7);
    EXPECT_EQ(obj->mirror.playback.max, 9);

    obj->Set(pb_useSelectedNon, 1);
    obj->Set(pb_useSelectedPlayback, 1);
    obj->Set(pb_selectedFaces, 12);
    obj->Set(pb_selectedDrawTime, 0.5f);
    EXPECT_EQ(obj->mirror.nonSelected, obj->mirror.selected);
    EXPECT_EQ(obj->mirror.playback.faces, 12);
    EXPECT_EQ(obj->mirror.playback.max, obj->mirror.selected.max);

    obj->Set(pb_useSelectedNon, 0);
    EXPECT_EQ(obj->mirror.nonSelected.faces, 7);
}

TEST_F(AdaptiveDisplayTest, SelectionTogglesVertexTicksAndNotifiesOncePerChange) {
    obj->Set(pb_selectedAdaptiveType, kAdaptEveryVerts);
    obj->Set(pb_selectedVerts, 4);
    obj->Set(pb_nonselectedAdaptiveType, kAdaptShowAll);
    obj->valid = FOREVER;

    host().SelectNode(node, true);
    ApplySelectionState(*obj, 0);
    EXPECT_EQ(state().vertexMode, 1);
    EXPECT_EQ(state().skipFactor, 4);
    EXPECT_EQ(node.GetVertTicks(), 1);
    EXPECT_EQ(obj->notifications, 1);
    EXPECT_TRUE(obj->valid.Empty());
    EXPECT_EQ(obj->lastNotify.partId, PART_GEOM);
    EXPECT_EQ(obj->lastNotify.message, REFMSG_CHANGE);
    EXPECT_EQ(obj->lastNotify.changeInt, FOREVER);

    // The same selection again: nothing happens.
    ApplySelectionState(*obj, 0);
    EXPECT_EQ(obj->notifications, 1);
    // Forced with nothing to change: no notification either.
    ApplySelectionState(*obj, 1);
    EXPECT_EQ(obj->notifications, 1);

    host().SelectNode(node, false);
    ApplySelectionState(*obj, 0);
    EXPECT_EQ(state().vertexMode, 0);
    EXPECT_EQ(state().skipFactor, 1);
    EXPECT_EQ(node.GetVertTicks(), 0);
    EXPECT_EQ(obj->notifications, 2);
}

TEST_F(AdaptiveDisplayTest, SelectionChangesWaitForTheObjectAndItsNode) {
    // Without a node the object has no selection to follow.
    node.SetObjectRef(nullptr);
    obj->Set(pb_selectedAdaptiveType, kAdaptEveryFaces);
    host().SelectNode(node, true);
    EXPECT_EQ(state().skipFactor, 1);
    EXPECT_EQ(obj->notifications, 0);

    // While an object is being created nothing is applied.
    node.SetObjectRef(obj->object);
    GetZirudadaVozaraDesc()->BeginCreate(nullptr);
    ApplySelectionState(*obj, 1);
    EXPECT_EQ(state().skipFactor, 1);
    GetZirudadaVozaraDesc()->EndCreate(nullptr);

    // The next selection change applies the selected group.
    host().SelectNode(node, true);
    EXPECT_EQ(state().skipFactor, 2);
    EXPECT_EQ(obj->notifications, 1);
}

// --- the display step ---

TEST_F(AdaptiveDisplayTest, TimedDrawsAdaptTheSkipFactorToTheDrawTime) {
    obj->Set(pb_selectedAdaptiveType, kAdaptTimed);  // 1.0 seconds, max 50
    host().SelectNode(node, true);
    DrawsTake(2.0);
    std::vector<int> used;
    for (int i = 0; i < 6; ++i)
        used.push_back(Display());
    EXPECT_EQ(used, (std::vector<int>{1, 3, 9, 27, 50, 50}));
    EXPECT_FLOAT_EQ(state().lastDrawTime, 2.0f);

    // The non-selected group applies once the node is deselected.
    obj->Set(pb_nonselectedAdaptiveType, kAdaptEveryFaces);
    obj->Set(pb_nonselectedFaces, 6);
    host().SelectNode(node, false);
    EXPECT_EQ(Display(), 6);
    EXPECT_EQ(state().vertexMode, 0);
}

TEST_F(AdaptiveDisplayTest, VertexModeShowsAsVertexTicksOnTheNode) {
    obj->Set(pb_nonselectedAdaptiveType, kAdaptEveryVerts);
    obj->Set(pb_nonselectedVerts, 5);
    EXPECT_EQ(Display(), 5);
    EXPECT_EQ(state().vertexMode, 1);
    EXPECT_EQ(node.GetVertTicks(), 1);
    EXPECT_EQ(obj->draws, 1);
}

TEST_F(AdaptiveDisplayTest, PlaybackBudgetsTwoFramesOrTheElapsedSceneTime) {
    obj->Set(pb_playbbackAdaptiveType, kAdaptTimed);
    host().SetAnimPlaying(true);
    host().SetRealTimePlayback(false);
    state().skipFactor = 9;
    DrawsTake(0.03);

    // The first display of a run starts the measurement and keeps the skip factor.
    EXPECT_EQ(Display(0), 9);
    EXPECT_FLOAT_EQ(state().frameBudget, 2.0f / 30.0f);
    EXPECT_EQ(state().realTimeBudget, 0);
    // Each frame's period runs from one display of the object to the next. The second display
    // still weighs the starting guess (one budget), so the ratio is 1; by the third the last
    // two periods (0.0667 s and 0.06 s) are well over the two frames' budget.
    EXPECT_EQ(Display(160), 9);
    EXPECT_FLOAT_EQ(state().frameTime, 0.06f);
    EXPECT_EQ(Display(320), 27);
    const int reads = host().PerformanceCounterReads();
    // A redraw at the same time measures nothing.
    EXPECT_EQ(Display(320), 27);
    EXPECT_EQ(host().PerformanceCounterReads(), reads);
    EXPECT_EQ(obj->draws, 4);

    // Playback ends: the next display closes the last measurement.
    host().SetAnimPlaying(false);
    Display(320);
    EXPECT_EQ(state().wasPlaying, 0);
}

TEST_F(AdaptiveDisplayTest, RealTimePlaybackBudgetsThreeTimesTheElapsedSceneTime) {
    obj->Set(pb_playbbackAdaptiveType, kAdaptTimed);
    host().SetAnimPlaying(true);
    host().SetRealTimePlayback(true);
    Display(0);
    EXPECT_FLOAT_EQ(state().frameBudget, 3.0f / 30.0f);
    EXPECT_FLOAT_EQ(state().budgetPerTick, 3.0f / 4800.0f);
    EXPECT_EQ(state().realTimeBudget, 1);
    Display(480);  // three frames passed
    EXPECT_FLOAT_EQ(state().frameBudget, 480 * (3.0f / 4800.0f));
    // Scene time running backwards (playback wrapped) changes nothing.
    Display(160);
    EXPECT_FLOAT_EQ(state().frameBudget, 480 * (3.0f / 4800.0f));
}

TEST_F(AdaptiveDisplayTest, PlaybackInVertexModeShowsVertexTicks) {
    obj->Set(pb_playbbackAdaptiveType, kAdaptEveryVerts);
    obj->Set(pb_playbackVerts, 8);
    host().SetAnimPlaying(true);
    EXPECT_EQ(Display(0), 8);
    EXPECT_EQ(state().vertexMode, 1);
    EXPECT_EQ(node.GetVertTicks(), 1);
}

TEST_F(AdaptiveDisplayTest, WithoutACounterOneCountIsOneSecond) {
    host().UseFakePerformanceCounter(0);
    DrawTimer timer;
    timer.Init();
    timer.start = 5;
    timer.end = 7;
    EXPECT_FLOAT_EQ(timer.Seconds(), 2.0f);

    host().UseFakePerformanceCounter(4800);
    timer.Init();
    EXPECT_FLOAT_EQ(timer.ticksPerCount, 1.0f);
    EXPECT_DOUBLE_EQ(timer.secondsPerCount, 1.0 / 4800.0);
}

}  // namespace
