// Adaptive display degradation: the time-budget rule, the regimes, selection changes and the
// display step around a draw, on values, with a counter of the test's own (draws take as long as
// the test says).
#include <gtest/gtest.h>

#include <vector>

#include "evaluation/Adaptive.h"
#include "evaluation/ParamMirror.h"

namespace {

constexpr std::int64_t kCountsPerSecond = 1000000;

// The test's performance counter, and how often it was read.
std::int64_t gCount = 0;
int gReads = 0;
std::int64_t ReadCount() {
    ++gReads;
    return gCount;
}

class AdaptiveDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        gCount = 0;
        gReads = 0;
        state.timer.Init(&ReadCount, kCountsPerSecond);
    }

    // Displays at `t`: the step's decision, a draw that takes `drawSeconds`, the measurement.
    // Returns the skip factor the draw used.
    int Display(TimeValue t = 0) {
        lastDraw = BeginAdaptiveDraw(state, mirror, t, scene);
        if (lastDraw.vertTicks >= 0)
            vertTicks = lastDraw.vertTicks;
        const int used = state.skipFactor;
        gCount += static_cast<std::int64_t>(drawSeconds * kCountsPerSecond);
        ++draws;
        EndAdaptiveDraw(state, lastDraw, t);
        return used;
    }

    AdaptiveState state;
    ParamMirror mirror;
    DisplayScene scene;
    double drawSeconds = 0.0;
    AdaptiveDraw lastDraw;
    // The node's vertex ticks as the steps set them.
    int vertTicks = 0;
    int draws = 0;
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

TEST(Regimes, UseSelectedSettingCopiesTheSelectedGroup) {
    ParamMirror m;
    m.selected = {kAdaptEveryFaces, 0.5f, 12, 4, 30};
    OwnRegimes own;
    own.nonSelected.faces = 7;
    own.playback.max = 9;

    DeriveRegimes(m, own);
    EXPECT_EQ(m.nonSelected, own.nonSelected);
    EXPECT_EQ(m.playback, own.playback);

    m.useSelectedNon = 1;
    m.useSelectedPlayback = 1;
    DeriveRegimes(m, own);
    EXPECT_EQ(m.nonSelected, m.selected);
    // The playback group has no draw time of its own.
    EXPECT_EQ(m.playback, (PlaybackGroup{kAdaptEveryFaces, 12, 4, 30}));
}

// --- selection changes ---

TEST(Selection, AppliesTheGroupOncePerChangeAndSaysWhenTheMeshNoLongerHolds) {
    ParamMirror m;
    m.selected = {.type = kAdaptEveryVerts, .verts = 4};
    m.nonSelected = {.type = kAdaptShowAll};
    AdaptiveState s;
    struct Step {
        const char* what;
        bool selected;
        int vertTicks;
        bool force;
        bool changed;
        int skip, vertexMode;
    };
    const Step steps[] = {
        {"selected: every 4th vertex", true, 0, false, true, 4, 1},
        {"the same selection again: nothing", true, 1, false, false, 4, 1},
        {"forced with nothing to change", true, 1, true, false, 4, 1},
        {"forced while the node shows no ticks", true, 0, true, true, 4, 1},
        {"deselected: everything", false, 1, false, true, 1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(ApplySelectionState(s, m, step.selected, step.vertTicks, step.force),
                  step.changed);
        EXPECT_EQ(s.skipFactor, step.skip);
        EXPECT_EQ(s.vertexMode, step.vertexMode);
    }
}

// --- the display step ---

TEST_F(AdaptiveDisplay, TimedDrawsAdaptTheSkipFactorToTheDrawTime) {
    mirror.selected.type = kAdaptTimed;  // 1.0 seconds, max 50
    scene.selected = true;
    drawSeconds = 2.0;
    std::vector<int> used;
    for (int i = 0; i < 6; ++i)
        used.push_back(Display());
    EXPECT_EQ(used, (std::vector<int>{1, 3, 9, 27, 50, 50}));
    EXPECT_FLOAT_EQ(state.lastDrawTime, 2.0f);

    // The non-selected group applies once the node is deselected.
    mirror.nonSelected = {.type = kAdaptEveryFaces, .faces = 6};
    scene.selected = false;
    EXPECT_EQ(Display(), 6);
    EXPECT_EQ(state.vertexMode, 0);
    EXPECT_EQ(lastDraw.vertTicks, 0);
}

TEST_F(AdaptiveDisplay, VertexModeShowsAsVertexTicksOnTheNode) {
    mirror.nonSelected = {.type = kAdaptEveryVerts, .verts = 5};
    EXPECT_EQ(Display(), 5);
    EXPECT_EQ(state.vertexMode, 1);
    EXPECT_EQ(vertTicks, 1);
}

TEST_F(AdaptiveDisplay, PlaybackBudgetsTwoFramesOrTheElapsedSceneTime) {
    mirror.playback.type = kAdaptTimed;
    scene.playing = true;
    state.skipFactor = 9;
    drawSeconds = 0.03;

    // The first display of a run starts the measurement and keeps the skip factor.
    EXPECT_EQ(Display(0), 9);
    EXPECT_FLOAT_EQ(state.frameBudget, 2.0f / 30.0f);
    EXPECT_EQ(state.realTimeBudget, 0);
    // Each frame's period runs from one display of the object to the next. The second display
    // still weighs the starting guess (one budget), so the ratio is 1; by the third the last
    // two periods (0.0667 s and 0.06 s) are well over the two frames' budget.
    EXPECT_EQ(Display(160), 9);
    EXPECT_FLOAT_EQ(state.frameTime, 0.06f);
    EXPECT_EQ(Display(320), 27);
    const int reads = gReads;
    // A redraw at the same time measures nothing.
    EXPECT_EQ(Display(320), 27);
    EXPECT_EQ(gReads, reads);
    EXPECT_EQ(draws, 4);

    // Playback ends: the next display closes the last measurement.
    scene.playing = false;
    Display(320);
    EXPECT_EQ(state.wasPlaying, 0);
}

TEST_F(AdaptiveDisplay, RealTimePlaybackBudgetsThreeTimesTheElapsedSceneTime) {
    mirror.playback.type = kAdaptTimed;
    scene.playing = true;
    scene.realTimePlayback = true;
    Display(0);
    EXPECT_FLOAT_EQ(state.frameBudget, 3.0f / 30.0f);
    EXPECT_FLOAT_EQ(state.budgetPerTick, 3.0f / 4800.0f);
    EXPECT_EQ(state.realTimeBudget, 1);
    Display(480);  // three frames passed
    EXPECT_FLOAT_EQ(state.frameBudget, 480 * (3.0f / 4800.0f));
    // Scene time running backwards (playback wrapped) changes nothing.
    Display(160);
    EXPECT_FLOAT_EQ(state.frameBudget, 480 * (3.0f / 4800.0f));
}

TEST_F(AdaptiveDisplay, PlaybackInVertexModeShowsVertexTicks) {
    mirror.playback = {.type = kAdaptEveryVerts, .verts = 8};
    scene.playing = true;
    EXPECT_EQ(Display(0), 8);
    EXPECT_EQ(state.vertexMode, 1);
    EXPECT_EQ(vertTicks, 1);
}

TEST(DrawTimer, WithoutACounterOneCountIsOneSecond) {
    DrawTimer timer;
    timer.Init(&ReadCount, 0);
    timer.start = 5;
    timer.end = 7;
    EXPECT_FLOAT_EQ(timer.Seconds(), 2.0f);

    timer.Init(&ReadCount, 4800);
    EXPECT_FLOAT_EQ(timer.ticksPerCount, 1.0f);
    EXPECT_DOUBLE_EQ(timer.secondsPerCount, 1.0 / 4800.0);
}

}  // namespace
