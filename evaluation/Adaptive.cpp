// The adaptive rules and the display step that measures the mesh draw.
#include "Adaptive.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "ParamMirror.h"
#include "host/PerformanceCounter.h"

namespace {

// Clamps to 1..INT32_MAX, so a third of 1 or 2 (0) still leaves a skip factor of 1.
std::int32_t AtLeastOne(std::int64_t v) {
    return v < 1 ? 1 : (v > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(v));
}

std::int32_t Stride(std::int32_t v) {
    return std::clamp(v, kMinStride, kMaxStride);
}

// The fixed reductions every group shares: every n-th vertex, every n-th face, or everything.
// False for the timed type, which each situation measures in its own way.
bool ApplyFixedReduction(AdaptiveState& state, std::int32_t type, std::int32_t faces,
                         std::int32_t verts) {
    // Set for every type: only every-n-th-vertex shows vertex ticks, timed and unknown types clear
    // them, and an unknown type shows everything.
    state.vertexMode = type == kAdaptEveryVerts ? 1 : 0;
    switch (type) {
        case kAdaptEveryVerts:
            state.skipFactor = Stride(verts);
            return true;
        case kAdaptEveryFaces:
            state.skipFactor = Stride(faces);
            return true;
        case kAdaptTimed:
            return false;
        default:
            state.skipFactor = 1;
            return true;
    }
}

// The reduction of a selected or non-selected group; the timed type adapts to the last draw.
void ApplyGroup(AdaptiveState& state, const AdaptiveGroup& group, bool adaptTimed) {
    // Timed groups adapt only when asked; with adaptTimed false the timed type leaves the skip
    // factor as it stands.
    if (!ApplyFixedReduction(state, group.type, group.faces, group.verts) && adaptTimed)
        AdaptSkip(state, group.drawTime, state.lastDrawTime, group.max);
}

}  // namespace

void DrawTimer::Init() {
    Init(&QueryPerformanceCount, QueryPerformanceCountFrequency());
}

void DrawTimer::Init(std::int64_t (*counter)(), std::int64_t frequency) {
    count = counter;
    // A frequency of 0 or less is taken as one count a second.
    const double f = frequency > 0 ? static_cast<double>(frequency) : 1.0;
    secondsPerCount = 1.0 / f;
    secondsPerCountF = static_cast<float>(secondsPerCount);
    ticksPerCount = static_cast<float>(TIME_TICKSPERSEC / f);
}

float DrawTimer::Seconds() const {
    return static_cast<float>(end - start) * secondsPerCountF;
}

void DeriveRegimes(ParamMirror& m, const OwnRegimes& own) {
    m.nonSelected = m.useSelectedNon ? m.selected : own.nonSelected;
    if (m.useSelectedPlayback)
        m.playback = {m.selected.type, m.selected.faces, m.selected.verts, m.selected.max};
    else
        m.playback = own.playback;
}

void AdaptSkip(AdaptiveState& state, float budget, float measured, int max) {
    // A draw measured at 0 gives an infinite ratio (or no number when the budget is 0 too).
    float r;
    if (measured != 0.0f)
        r = budget / measured;
    else if (budget != 0.0f)
        r = budget > 0.0f ? std::numeric_limits<float>::infinity()
                          : -std::numeric_limits<float>::infinity();
    else
        r = std::numeric_limits<float>::quiet_NaN();

    // With budget 0.1 and measured 0.05, r is 2 and a skip of 9 becomes 3; measured 0.2 gives r
    // 0.5 and 3 becomes 9, capped at max. A NaN ratio fails this test and so takes the tripling
    // branch.
    if (r >= 0.85f) {
        if (state.skipFactor > 1 && r > 1.15f)
            state.skipFactor = AtLeastOne(state.skipFactor / 3);
    } else if (state.skipFactor != max) {
        // Tripled in 64 bits so a large skip factor cannot overflow; a skip factor already above
        // max is brought down to max.
        const std::int64_t tripled = std::int64_t{3} * state.skipFactor;
        state.skipFactor = AtLeastOne(tripled > max ? max : tripled);
    }
}

bool ApplySelectionState(AdaptiveState& state, const ParamMirror& mirror, bool selected,
                         int vertTicks, bool force) {
    const std::int32_t oldSkip = state.skipFactor;
    const int now = selected ? 1 : 0;
    // lastSelected starts at 0, so an object that stays unselected from creation acts only when
    // forced.
    if (!force && state.lastSelected == now)
        return false;
    state.lastSelected = now;
    ApplyGroup(state, selected ? mirror.selected : mirror.nonSelected, false);
    return state.skipFactor != oldSkip || state.vertexMode != vertTicks;
}

void ApplyPlaybackState(AdaptiveState& state, const ParamMirror& mirror) {
    const PlaybackGroup& group = mirror.playback;
    if (ApplyFixedReduction(state, group.type, group.faces, group.verts))
        return;
    // While playing, the last two periods against two (or three) frames' budget.
    const float measured =
        state.wasPlaying ? state.prevFrameTime + state.frameTime : state.frameTime;
    AdaptSkip(state, state.frameBudget, measured, group.max);
}

AdaptiveDraw BeginAdaptiveDraw(AdaptiveState& a, const ParamMirror& mirror, TimeValue t,
                               const DisplayScene& scene) {
    AdaptiveDraw draw;
    if (!scene.playing) {
        // Playback just stopped: the period since the last playback frame closes into frameTime.
        if (a.wasPlaying) {
            a.wasPlaying = 0;
            a.timer.end = a.timer.count();
            a.frameTime = a.timer.Seconds();
        }
        // Outside playback the timed type compares against lastDrawTime, the draw measured by the
        // previous EndAdaptiveDraw with Measure::Draw; the timer starts just before the caller
        // draws.
        ApplyGroup(a, scene.selected ? mirror.selected : mirror.nonSelected, true);
        draw.vertTicks = a.vertexMode;
        a.timer.start = a.timer.count();
        return draw;
    }

    const int playbackType = mirror.playback.type;
    const int playbackTicks = playbackType == kAdaptEveryVerts ? 1 : 0;
    if (!a.wasPlaying) {
        a.wasPlaying = 1;
        if (playbackType == kAdaptTimed) {
            const double fps = scene.frameRate;
            if (scene.realTimePlayback) {
                // At 30 fps and 160 ticks a frame, the budget is 0.1 s for three frames and
                // budgetPerTick is 3/(160*30) = 0.000625 s.
                a.frameBudget = static_cast<float>(3.0 / fps);
                a.budgetPerTick =
                    static_cast<float>(3.0 / (static_cast<double>(scene.ticksPerFrame) * fps));
                a.realTimeBudget = 1;
            } else {
                a.realTimeBudget = 0;
                a.frameBudget = static_cast<float>(2.0 / fps);
            }
        }
        draw.vertTicks = playbackTicks;
        a.prevFrameTime = 0.0f;
        a.frameTime = a.frameBudget;
        ApplyPlaybackState(a, mirror);
        a.lastPlaybackTime = t;
        a.timer.start = a.timer.count();
    }

    // The same time again (another viewport, a redraw): nothing to measure.
    if (t == a.lastPlaybackTime) {
        draw.measure = AdaptiveDraw::Measure::Nothing;
        return draw;
    }

    // A time that went backwards keeps the reduction but is still measured as a playback frame.
    if (t > a.lastPlaybackTime) {
        if (a.realTimeBudget && scene.realTimePlayback) {
            const std::int64_t elapsed = std::int64_t{t} - a.lastPlaybackTime;
            // Real-time playback that drops frames gets a larger budget: 320 ticks since the last
            // frame at 0.000625 s a tick gives 0.2 s.
            a.frameBudget = static_cast<float>(elapsed) * a.budgetPerTick;
        }
        ApplyPlaybackState(a, mirror);
        draw.vertTicks = playbackTicks;
    }
    draw.measure = AdaptiveDraw::Measure::PlaybackFrame;
    return draw;
}

void EndAdaptiveDraw(AdaptiveState& a, const AdaptiveDraw& draw, TimeValue t) {
    switch (draw.measure) {
        case AdaptiveDraw::Measure::Draw:
            a.timer.end = a.timer.count();
            a.lastDrawTime = a.timer.Seconds();
            break;
        case AdaptiveDraw::Measure::PlaybackFrame:
            a.prevFrameTime = a.frameTime;
            a.timer.end = a.timer.count();
            a.frameTime = a.timer.Seconds();
            // Restarted at once, so the next period spans the whole interval between frames, not
            // only the draw.
            a.timer.start = a.timer.count();
            a.lastPlaybackTime = t;
            break;
        case AdaptiveDraw::Measure::Nothing:
            break;
    }
}
