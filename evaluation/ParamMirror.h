// The object's plain copies of the parameters that evaluation and display read on every call,
// so those paths never go through the parameter block. The selected and non-selected groups
// share one layout so that one can be copied onto the other.
#pragma once

#include <cstdint>

// Adaptive types, the same for the three situations.
enum AdaptiveType : int {
    kAdaptShowAll = 0,
    kAdaptEveryFaces = 1,
    kAdaptEveryVerts = 2,
    kAdaptTimed = 3,  // "Time" when (not) selected, "Scene FPS" during playback
};

// The faces and verts strides the parameters take (and the rollout's spinners show). A value
// outside, such as the verts counts' undeclared 0 default, is applied as the nearest of them,
// so the rollout always shows the stride in effect.
constexpr std::int32_t kMinStride = 2;
constexpr std::int32_t kMaxStride = 100;

struct AdaptiveGroup {
    std::int32_t type = kAdaptShowAll;
    float drawTime = 1.0f;  // seconds
    std::int32_t faces = 2;
    std::int32_t verts = 0;
    std::int32_t max = 50;
    bool operator==(const AdaptiveGroup&) const = default;
};

struct PlaybackGroup {
    std::int32_t type = kAdaptShowAll;
    std::int32_t faces = 2;
    std::int32_t verts = 0;
    std::int32_t max = 50;
    bool operator==(const PlaybackGroup&) const = default;
};

struct ParamMirror {
    std::int32_t showGizmo = 1;
    std::int32_t showLabel = 0;
    std::int32_t timeType = 0;
    std::int32_t frameOffset = 0;
    std::int32_t strengthType = 0;  // kept within 0..1
    std::int32_t interpolateRender = 0;
    std::int32_t interpolateViewport = 0;
    std::int32_t showCache = 1;
    std::int32_t showEveryNFrames = 1;  // ticks
    // Read by every build; neither is animatable.
    std::int32_t renderCache = 1;
    std::int32_t keepHandle = 1;
    AdaptiveGroup selected;
    AdaptiveGroup nonSelected;
    PlaybackGroup playback;
    std::int32_t useSelectedNon = 0;
    std::int32_t useSelectedPlayback = 0;
};

// The non-selected and playback groups as their own parameters set them, for the groups that
// do not copy the selected one.
struct OwnRegimes {
    AdaptiveGroup nonSelected;
    PlaybackGroup playback;
};

// strengthType as the evaluation uses it: below 0 is 0, 2 or more is 1.
inline std::int32_t ClampStrengthType(std::int32_t type) {
    return type < 0 ? 0 : (type > 1 ? 1 : type);
}
