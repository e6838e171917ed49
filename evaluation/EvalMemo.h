// What an object's evaluation remembers between builds: the in and out types it applies, the
// spans over which its cache's vertices stay the same, and which entries supplied what its
// mesh holds. The object owns it and hands it to each build; only evaluation reads it.
#pragma once

#include <cstdint>

#include "host/Tab.h"
#include "host/Time.h"

// What the faces now in the mesh need: one more than the largest vertex and texture-vertex
// index they use (0: nothing). Kept with the mesh so that faces kept from an earlier build
// are checked against each new sample's counts without looking at them again.
struct FaceIndexLimits {
    std::uint64_t vertLimit = 0;
    std::uint64_t tvertLimit = 0;
};

struct EvalMemo {
    // Back to "nothing evaluated": the mesh holds no sample's data, so the next build writes
    // everything again. The face limits stay: they describe the faces still in the mesh.
    void ResetEvaluationState() {
        vertSource = -1;
        tvertSource = -1;
        faceSource = -1;
        lastStrengthType = 0;
        lastStrength = 1.0f;
    }

    // The object's inType and outType as last applied (Hide 0, Hold 1, Repeat 2).
    std::int32_t inType = 0;
    std::int32_t outType = 0;

    // Spans of cache time over which the vertices do not change.
    Tab<Interval> staticSpans;
    // The span the last validity lookup found: playback asks for it or the one after it
    // again, which is then found without a search over spans long evicted from the caches.
    // Only a starting point; any value is safe.
    mutable std::int32_t spanHint = 0;

    // The entries whose vertices, texture vertices and faces the mesh holds (-1: none), and
    // the strength they were written with.
    std::int32_t vertSource = -1;
    std::int32_t tvertSource = -1;
    std::int32_t faceSource = -1;
    std::int32_t lastStrengthType = 0;
    float lastStrength = 1.0f;
    FaceIndexLimits faceLimits;
};
