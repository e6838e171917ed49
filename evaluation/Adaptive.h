// Adaptive display degradation: which part of the mesh the viewports show when the object is
// selected, not selected, or playing back (every N-th face, every N-th vertex as vertex ticks,
// or a skip factor adapted to a time budget from measured draw times). The result is the skip
// factor and vertex mode that viewport builds of the mesh apply.
#pragma once

#include <cstdint>

#include "host/Time.h"

class EvalObject;
class INode;
class ViewExp;
struct OwnRegimes;
struct ParamMirror;

// The high-resolution timer around the mesh draw.
struct DrawTimer {
    std::int64_t start = 0;
    std::int64_t end = 0;
    double secondsPerCount = 1.0;
    float secondsPerCountF = 1.0f;
    float ticksPerCount = 4800.0f;

    // Reads the counter's frequency; without a counter one count is taken as one second.
    void Init();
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

// Applies the selected or non-selected group for the node's selection. Without `force` it acts
// only when the selection changed since it last acted. When the reduction changed, the mesh
// is invalidated and the object's dependents are told.
void ApplySelectionState(EvalObject& object, int force);

// Applies the playback group (the timed type adapts to the measured playback period).
void ApplyPlaybackState(AdaptiveState& state, const ParamMirror& mirror);

// The display step around the host's mesh draw: decides the reduction for this draw from the
// playback state, the node's selection and the measurements, draws the mesh, and measures.
// Returns what the mesh draw returned.
int AdaptiveDisplay(EvalObject& object, TimeValue t, INode* node, ViewExp* vpt, int flags);
