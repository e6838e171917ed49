// The host mesh's face records, stored bit for bit in cache files, cache entries and meshes.
#pragma once

#include <cstdint>

// Three vertex indices, smoothing groups, face flags.
struct MeshFace {
    std::uint32_t v[3];
    std::uint32_t smGroup;
    std::uint32_t flags;
};
static_assert(sizeof(MeshFace) == 20);

// Three texture-vertex indices.
struct TVFace {
    std::uint32_t t[3];
};
static_assert(sizeof(TVFace) == 12);
