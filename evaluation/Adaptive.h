// Adaptive display degradation: which part of the mesh the viewports show when the object is
// selected, not selected, or playing back (every N-th face, every N-th vertex as vertex ticks,
// or a skip factor adapted to a time budget from measured draw times). The result is the skip
// factor and vertex mode that viewport builds of the mesh apply.
#pragma once

#include <cstdint>

#include "host/PerformanceCounter.h"
#include "host/Time.h"

struct OwnRegimes;
struct ParamMirror;

// The high-resolution timer around the mesh draw.
struct DrawTimer {
    std::int64_t start = 0;
    std::int64_t end = 0;
    double secondsPerCount = 1.0;
    float secondsPerCountF = 1.0f;
    float ticksPerCount = 4800.0f;
    // The counter read at the start and end of a draw.
    std::int64_t (*count)() = &QueryPerformanceCount;

    // Times with the host's performance counter; without one, one count is taken as one second.
    void Init();
    // Times with `counter`, which counts `frequency` times a second (0: no counter).
    void Init(std::int64_t (*counter)(), std::int64_t frequency);
    // end - start, in seconds.
    float Seconds() const;
};

struct AdaptiveState {
    std::int32_t skipFactor = 1;  // at least 1
    std::int32_t vertexMode = 0;
    std::int32_t lastSelected = 0;
    float lastDrawTime = 0.0f;  // seconds, last mesh draw outside playback
    std::int32_t wasPlaying = 0;
    // Set at the start of each playback run.
    TimeValue lastPlaybackTime = 0;
    float frameBudget = 0.0f;
    float budgetPerTick = 0.0f;
    std::int32_t realTimeBudget = 0;
    float frameTime = 0.0f;
    float prevFrameTime = 0.0f;
    // Initialised (Init) when the object is created.
    DrawTimer timer;
};

// Fills the non-selected and playback groups: copies of the selected group where
// useSelectedNon / useSelectedPlayback is on, else their own parameters.
void DeriveRegimes(ParamMirror& mirror, const OwnRegimes& own);

// The time-budget rule: divides the skip factor by 3 when drawing took well under the budget,
// multiplies it by 3 (up to `max`) when it took over. Between 0.85 and 1.15 nothing changes.
void AdaptSkip(AdaptiveState& state, float budget, float measured, int max);

// Applies the selected or non-selected group for the node's selection (`selected`). Without
// `force` it acts only when the selection changed since it last acted. True when the reduction
// now differs from the one applied before or from the node's vertex ticks (`vertTicks`): the
// mesh built so far no longer holds, and the node is to show state.vertexMode as its ticks.
bool ApplySelectionState(AdaptiveState& state, const ParamMirror& mirror, bool selected,
                         int vertTicks, bool force);

// Applies the playback group (the timed type adapts to the measured playback period).
void ApplyPlaybackState(AdaptiveState& state, const ParamMirror& mirror);

// What the display step reads of the scene around one draw of the mesh.
struct DisplayScene {
    bool playing = false;
    bool realTimePlayback = false;
    // The node that shows the object is selected.
    bool selected = false;
    int frameRate = 30;
    TimeValue ticksPerFrame = 160;
};

// The display step's decision before a draw.
struct AdaptiveDraw {
    // The vertex ticks the node is to show (0 or 1); -1 leaves them.
    int vertTicks = -1;
    // What the draw measures: its own time, a playback frame's period, or nothing (the same
    // playback time drawn again).
    enum class Measure : std::uint8_t { Draw, PlaybackFrame, Nothing };
    Measure measure = Measure::Draw;
};

// The display step around the host's mesh draw at t: BeginAdaptiveDraw decides the reduction
// for this draw from the playback state, the selection and the measurements, and starts the
// timer; the caller then shows the vertex ticks and draws; EndAdaptiveDraw measures.
AdaptiveDraw BeginAdaptiveDraw(AdaptiveState& state, const ParamMirror& mirror, TimeValue t,
                               const DisplayScene& scene);
void EndAdaptiveDraw(AdaptiveState& state, const AdaptiveDraw& draw, TimeValue t);
