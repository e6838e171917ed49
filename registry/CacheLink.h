// An object's key in the cache registry: the registry that registered it and the remembered
// position of its record there. Evaluation's per-object state travels with it for now: the in
// and out types as last applied, what the mesh currently holds, and the spans over which the
// cached vertices stay the same.
#pragma once

#include <cstdint>

#include "host/Tab.h"
#include "host/Time.h"

class CacheLinkOwner;
class CacheRegistry;

class CacheLink {
public:
    CacheLink() = default;
    // Leaves the registry it was registered in; does nothing when it is in none.
    ~CacheLink();
    // The registry knows links by address: a link is never copied or moved.
    CacheLink(const CacheLink&) = delete;
    CacheLink& operator=(const CacheLink&) = delete;

    // Back to "nothing evaluated": the mesh holds no sample's data.
    void ResetEvaluationState() {
        vertSource = -1;
        tvertSource = -1;
        faceSource = -1;
        lastStrengthType = 0;
        lastStrength = 1.0f;
    }

    // The registry this link is registered in; null while it is in none.
    CacheRegistry* Registry() const { return registry_; }

    CacheLinkOwner* owner = nullptr;
    // Where this link's record was last found in the registry; verified before use.
    std::int32_t linkHint = -1;

    // The object's inType and outType as last applied (Hide 0, Hold 1, Repeat 2).
    std::int32_t inType = 0;
    std::int32_t outType = 0;

    // Evaluation state: the entries whose vertices, texture vertices and faces the mesh holds
    // (-1: none), and the strength they were written with.
    std::int32_t vertSource = -1;
    std::int32_t tvertSource = -1;
    std::int32_t faceSource = -1;
    std::int32_t lastStrengthType = 0;
    float lastStrength = 1.0f;

    // Spans of cache time over which the vertices do not change.
    Tab<Interval> staticSpans;

private:
    // Set and cleared by the registry alone.
    friend class CacheRegistry;
    CacheRegistry* registry_ = nullptr;
};
