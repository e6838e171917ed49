// `quillstream.mesh`: the mesh the plug-in builds for one scene time, through the plug-in
// module loaded and driven as the command-line program's `eval` drives it (the same session,
// the same options under their Python names).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <pybind11/pybind11.h>

#include "CacheReading.h"

namespace qspy {

struct BuiltMesh : SampleArrays {
    std::int64_t sceneTime = 0;
    std::int64_t cacheTime = 0;
    int index = -1;      // the entry the cache time maps to
    bool built = false;  // the mesh was filled from that entry's sample
    // The ticks over which the mesh holds; None when it holds at no time.
    std::optional<std::pair<std::int64_t, std::int64_t>> valid;
};

// The names `settings` may use: eval's options with underscores (`in` also as `in_`).
const char* MeshSettingNames();

BuiltMesh BuildMesh(const std::filesystem::path& path, std::optional<std::int64_t> time,
                    std::optional<std::int64_t> frame, const pybind11::dict& settings);

}  // namespace qspy
