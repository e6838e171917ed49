// `quillstream.write`: a cache written sample by sample from any Python iterable through the
// project's cache writer. Each item is a tuple (vertices, faces[, uvs[, uv_faces]]) or the
// vertices alone over the topology given once; what is held is the sample being written and
// the arrays later samples share. Faces (with their texture faces) and texture vertices equal
// to those last stored are shared instead of stored again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include <pybind11/pybind11.h>

namespace qspy {

struct WriteSettings {
    int fps = 30;
    int steps = 1;
    std::int64_t startFrame = 0;
    // The topology of samples given as vertices alone.
    std::optional<pybind11::object> faces, uvs, uvFaces;
    std::optional<pybind11::dict> info;
};

// Writes the cache and returns the number of samples written. Error (with no file left under
// any name) when an item or setting is refused or the file cannot be written.
std::int64_t WriteCache(const std::filesystem::path& path, pybind11::iterable samples,
                        const WriteSettings& settings);

}  // namespace qspy
