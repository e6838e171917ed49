// A small interface for host-side tools (the command-line program, tests): what a tool needs to
// describe an evaluation that the host's own interfaces do not give. Objects of the library
// answer it in GetInterface. Header-only, so a tool that loads the module needs nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "host/Box3.h"
#include "host/Reference.h"
#include "host/Time.h"

constexpr Interface_ID QUILLSTREAM_DIAGNOSTICS_INTERFACE(0x000F3DDD, 0xFFFFFFFD);

struct QuillstreamEvalInfo {
    // The cache time scene time t plays, and the entry it maps to as the viewport or a render
    // shows it (negative or past the end: none).
    TimeValue cacheTime = 0;
    std::int32_t index = -1;
    // The cache's entries: an index from 0 to entries - 1 shows a sample.
    std::int32_t entries = 0;
    // The cache time plays one of the cache's samples itself, as it would with Hide before and
    // after the cache (not one held or repeated).
    bool inCache = false;
};

class IQuillstreamDiagnostics : public BaseInterface {
public:
    Interface_ID GetID() override { return QUILLSTREAM_DIAGNOSTICS_INTERFACE; }

    // Loads the file the object's "filename" names, as a scene load does. Non-zero on success.
    virtual int UpdateFile() = 0;
    virtual QuillstreamEvalInfo EvalInfo(TimeValue t) = 0;
    // Whether the last mesh build filled the mesh from a sample.
    virtual bool LastBuildFilled() = 0;
    // The bounds of the mesh as the last build set them.
    virtual Box3 MeshBounds() = 0;
    // The statistics text of the object's cache, counted afresh.
    virtual std::wstring StatsText() = 0;
    // Bytes held by the decoded samples of the object's cache.
    virtual std::uint64_t LoadedMemory() = 0;
    // The cache times from the first entry's to the last tick that still plays the last entry;
    // false without entries.
    virtual bool CacheTimeRange(TimeValue& first, TimeValue& last) = 0;
    // The scene times over which the cache's entries play, by the object's time mapping run
    // backwards (a speed taken as its value at time 0, so the ends are estimates; a track's
    // are the cache's own times); false without entries.
    virtual bool SceneTimeRange(std::int64_t& first, std::int64_t& last) = 0;
    // Fixes the viewport reduction the adaptive display would otherwise decide.
    virtual void SetViewportReduction(int skip, bool verticesOnly) = 0;
};
