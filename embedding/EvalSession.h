// A scene session of the plug-in: its settings, and one object that loads the cache and is
// evaluated at scene times as the host evaluates it (render or viewport builds, the host's
// render notifications, the mesh rebuilt only outside its validity).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embedding/EvalReport.h"
#include "embedding/PluginHost.h"

class ClassDesc2;
class IQuillstreamDiagnostics;
class INode;
class SimpleObject2;

namespace quillstream {

struct EvalOptions {
    std::string file;
    // Several files play as one scene, an object each (the first is `file`); empty: `file`.
    std::vector<std::string> files;
    int sceneFps = 30;
    // Parameters: left at the block's defaults unless given.
    std::optional<int> timeType;
    std::optional<int> frameOffset;
    std::optional<float> frameScale;
    std::optional<int> trackviewTime;
    std::optional<int> inType;
    std::optional<int> outType;
    std::optional<float> strength;
    std::optional<int> strengthType;
    std::optional<int> showEvery;
    bool interpolate = false;
    bool noMaintainFrameRate = false;
    // A viewport build, with a fixed reduction; otherwise a render build.
    bool viewport = false;
    // FNV-1a hashes of the mesh arrays in each report (the JSON forms).
    bool hashes = true;
    int skip = 1;
    bool vertexMode = false;
    // The plug-in module to load; empty: the one FindPluginModule finds.
    std::wstring pluginModule;
};

// Scene frame `frame` at the host's frame rate as a time; false when it is not a 32-bit time.
bool FrameToTime(std::int64_t frame, TimeValue& t);

class EvalSession {
public:
    explicit EvalSession(const EvalOptions& options);
    // A session on a module loaded already, shared with other sessions of the same scene: it
    // adds its own objects to the scene and takes only those away again.
    EvalSession(const EvalOptions& options, PluginHost& shared);
    ~EvalSession();
    EvalSession(const EvalSession&) = delete;
    EvalSession& operator=(const EvalSession&) = delete;

    // Loads the plug-in, creates the object through its class descriptor in a scene node, sets
    // the scene rate and the object's parameters from the options, and loads the file (an
    // object and a node for each of several files). On failure prints why (prefixed with `who`)
    // and returns false.
    bool Open(const std::string& who);
    // The same, with the reason left in `error` instead of printed.
    bool OpenOrExplain(std::string& error);

    // A run of evaluations: a render run is framed by the host's render begin and end.
    void BeginRun(TimeValue first);
    void EndRun(TimeValue last);
    // Updates the mesh for scene time t as the host does and reports the result (the first
    // object's; ObjectReports has every object's). After a render frame the host's
    // rendered-frame notification is sent, which may release samples.
    FrameReport Evaluate(TimeValue t);
    // The last Evaluate's report of each object, in the order of the files.
    const std::vector<FrameReport>& ObjectReports() const { return reports_; }
    int ObjectCount() const { return static_cast<int>(objects_.size()); }
    // The file the object at `index` plays, as given.
    const std::string& ObjectFile(int index) const { return objects_[index].file; }

    // The object's mesh as the last evaluation left it.
    const Mesh& EvalMesh() const;
    // The plug-in's class, the object and its diagnostics (null before Open).
    ClassDesc2* Class() const { return plugin_->Class(); }
    SimpleObject2* Object() const { return object_; }
    IQuillstreamDiagnostics* Diagnostics() const { return diagnostics_; }
    // The scene node that shows the object (null before Open).
    INode* Node() const { return node_; }
    // Memory held by the decoded samples of the objects' caches now (a cache that several
    // objects share counted once).
    std::uint64_t LoadedMemory();
    // Largest memory held by decoded samples right after a build (before render releases).
    std::uint64_t PeakLoadedMemory() const { return peakLoaded_; }
    // Seconds spent loading the files (their tables), in Open.
    double LoadSeconds() const { return loadSeconds_; }
    // Seconds spent in the updates and the host's notifications, not in the reports.
    double EvalSeconds() const { return evalSeconds_; }
    // The same, frame by frame, in the order evaluated.
    const std::vector<double>& FrameEvalSeconds() const { return frameSeconds_; }

    // Why the sample at `index` of the object `object` plays could not be built, as the reader
    // and its check say it (" could not be read: a frame file of the set is missing").
    std::string BuildFailureReason(std::int32_t index, int object = 0) const;

    // Every scene frame that plays a sample of the cache, from its first sample's start to its
    // last sample's end, mapped back through the offset or constant speed (of several objects:
    // from the earliest to the latest); false when no cache holds samples.
    bool CacheFrameRange(std::int64_t& first, std::int64_t& last);

private:
    // One object of the scene and the file it plays.
    struct SceneObject {
        SimpleObject2* object = nullptr;
        IQuillstreamDiagnostics* diagnostics = nullptr;
        INode* node = nullptr;
        std::string file;
        bool countsMemory = true;  // the first object on its file
        bool lastBuilt = false;
        // What the mesh was before the frame's build: whether it was rebuilt, and the counts of
        // its invalidated caches.
        bool rebuilt = false;
        int geomInvalidations = 0;
        int topoInvalidations = 0;
    };

    bool AddObject(const std::string& file, std::string& error);
    bool LoadObjectFile(const std::string& file, std::string& error);
    FrameReport Report(TimeValue t, bool rebuilt, SceneObject& o);
    bool ObjectFrameRange(const SceneObject& o, std::int64_t& first, std::int64_t& last);
    void SettleFrameRange(IQuillstreamDiagnostics& diagnostics, std::int64_t& first,
                          std::int64_t& last);
    // Sets the object's parameters from the options; false (with `error`) when one is missing.
    bool ApplyOptions(std::string& error);

    const EvalOptions& options_;
    // The module this session loads itself; none when it shares one (a host's teardown clears
    // the whole scene).
    std::unique_ptr<PluginHost> ownPlugin_;
    PluginHost* plugin_ = nullptr;
    bool sharedPlugin_ = false;
    // The first object (while Open runs: the one being set up).
    SimpleObject2* object_ = nullptr;
    IQuillstreamDiagnostics* diagnostics_ = nullptr;
    INode* node_ = nullptr;
    std::vector<SceneObject> objects_;
    std::vector<FrameReport> reports_;
    std::uint64_t peakLoaded_ = 0;
    double loadSeconds_ = 0.0;
    double evalSeconds_ = 0.0;
    std::vector<double> frameSeconds_;
};

}  // namespace quillstream
