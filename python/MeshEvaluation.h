// `quillstream.mesh`: the mesh the plug-in builds for one scene time, through the plug-in
// module loaded and driven as the command-line program's `eval` drives it (the same session,
// the same options under their Python names).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <pybind11/pybind11.h>

#include "CacheReading.h"
#include "embedding/EvalSession.h"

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

// One object of the plug-in's, its file loaded once and evaluated at any number of scene
// times. The plug-in module is loaded once per process and stays; every player is an object of
// one scene, so that players of one file share its cache as objects of a scene do.
class Player {
public:
    // `straightPositions`: vertices(out=) may read a sample's positions from the file straight
    // into `out` (a second reader of the file is kept for that).
    Player(const std::filesystem::path& path, const pybind11::dict& settings,
           bool straightPositions = true);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The mesh at the scene time given as ticks or frames (one of them).
    BuiltMesh Mesh(std::optional<std::int64_t> time, std::optional<std::int64_t> frame);
    // The positions alone, into `out` (a float32 (N, 3) array) when given, else a new array;
    // Error, with both counts, when the frame's vertex count is not N, and when the time shows a
    // sample that cannot be read (`out` is then left as it was).
    pybind11::object Vertices(std::optional<std::int64_t> time, std::optional<std::int64_t> frame,
                              pybind11::object out);
    // Loads the file again: a file changed since is read anew.
    void Reload();
    void Close();
    bool Closed() const { return !session_; }
    const std::string& Path() const { return options_.file; }
    // The scene frame rate the player evaluates at.
    int SceneFps() const { return options_.sceneFps; }
    // The last evaluation changed the mesh's faces, not only its positions: a caller that takes
    // only the positions sees from it when to take the faces too.
    bool FacesChanged() const { return report_.facesChanged; }

private:
    quillstream::EvalSession& Session();
    TimeValue SceneTime(std::optional<std::int64_t> time, std::optional<std::int64_t> frame);
    const quillstream::FrameReport& Evaluate(TimeValue t);
    bool PlainBuild() const;
    void OpenPositionsReader();
    bool ReadPlainPositions(TimeValue t, pybind11::array_t<float>& out);

    quillstream::EvalOptions options_;
    std::filesystem::path file_;
    std::unique_ptr<quillstream::EvalSession> session_;
    bool running_ = false;  // a render run has begun
    quillstream::FrameReport report_;
    // Reads the positions of a build that shows a sample's own positions unchanged straight into
    // the caller's buffer: the plug-in's build would read them into its mesh and the caller's
    // buffer would be a copy of that. Only while the topology is the one the caller has.
    std::unique_ptr<Cache> positions_;
    std::optional<Cache::Topology> shown_;  // what the mesh last handed out was built on
};

// One evaluation through a player of its own.
BuiltMesh BuildMesh(const std::filesystem::path& path, std::optional<std::int64_t> time,
                    std::optional<std::int64_t> frame, const pybind11::dict& settings);

}  // namespace qspy
