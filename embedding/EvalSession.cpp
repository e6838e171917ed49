// Evaluating a cache as the host evaluates the object.
#include "embedding/EvalSession.h"

#include <fmt/xchar.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "cachefile/ByteSource.h"
#include "embedding/FileTexts.h"
#include "embedding/NamedParams.h"
#include "embedding/ReaderReason.h"
#include "evaluation/TimeMapping.h"
#include "host/ClassDesc.h"
#include "host/Mesh.h"
#include "host/Notify.h"
#include "host/Object.h"
#include "host/ParamBlock.h"
#include "host/TextConvert.h"
#include "host/core/Host.h"
#include "interchange/InputKind.h"
#include "plugin/QuillstreamDiagnostics.h"

namespace quillstream {

bool FrameToTime(std::int64_t frame, TimeValue& t) {
    const std::int64_t tpf = GetTicksPerFrame();
    if (frame < INT32_MIN || frame > INT32_MAX)
        return false;
    const std::int64_t ticks = frame * tpf;
    if (ticks < INT32_MIN || ticks > INT32_MAX)
        return false;
    t = static_cast<TimeValue>(ticks);
    return true;
}

EvalSession::EvalSession(const EvalOptions& o)
    : options_(o), ownPlugin_(std::make_unique<PluginHost>()), plugin_(ownPlugin_.get()) {
    hostcore::Host::Get().SetFrameRate(o.sceneFps);
}

EvalSession::EvalSession(const EvalOptions& o, PluginHost& shared)
    : options_(o), plugin_(&shared), sharedPlugin_(true) {
    hostcore::Host::Get().SetFrameRate(o.sceneFps);
}

EvalSession::~EvalSession() {
    hostcore::Scene& scene = hostcore::Host::Get().GetScene();
    if (!sharedPlugin_) {
        // The node and its object go with the scene, before the module is unloaded.
        scene.Clear();
        return;
    }
    for (const SceneObject& o : objects_)
        scene.DeleteNode(o.node);
    // An object that failed to load has a node but no entry yet.
    if (node_ && std::none_of(objects_.begin(), objects_.end(),
                              [&](const SceneObject& o) { return o.node == node_; }))
        scene.DeleteNode(node_);
}

bool EvalSession::ApplyOptions(std::string& error) {
    const EvalOptions& o = options_;
    bool applied = true;
    // Every parameter by its name, as a script sets it.
    const auto set = [&](const char* name, auto value) {
        if (applied && !SetNamedParam(*object_, name, value)) {
            error = std::string("the plug-in's object has no parameter \"") + name + "\"";
            applied = false;
        }
    };
    if (o.timeType)
        set("timeType", *o.timeType);
    if (o.frameOffset)
        set("frameOffset", *o.frameOffset);
    if (o.frameScale)
        set("frameScale", *o.frameScale);
    if (o.trackviewTime)
        set("frameTrackview", *o.trackviewTime);
    if (o.inType)
        set("inType", *o.inType);
    if (o.outType)
        set("outType", *o.outType);
    if (o.strength)
        set("strength", *o.strength);
    if (o.strengthType)
        set("strengthType", *o.strengthType);
    if (o.showEvery)
        set("showEveryNFrames", *o.showEvery);
    if (o.interpolate)
        set(o.viewport ? "interpolateViewport" : "interpolateRender", TRUE);
    if (o.noMaintainFrameRate)
        set("maintainFrameRate", FALSE);
    // The reduction the adaptive display would otherwise decide.
    diagnostics_->SetViewportReduction(o.skip, o.vertexMode);
    return applied;
}

bool EvalSession::Open(const std::string& who) {
    std::string error;
    if (OpenOrExplain(error))
        return true;
    PrintError(who, error);
    return false;
}

bool EvalSession::OpenOrExplain(std::string& error) {
    const bool loaded = sharedPlugin_ || (options_.pluginModule.empty()
                                              ? plugin_->Load(error)
                                              : plugin_->Load(error, options_.pluginModule));
    if (!loaded)
        return false;
    const std::vector<std::string> single{options_.file};
    for (const std::string& file : options_.files.empty() ? single : options_.files)
        if (!AddObject(file, error))
            return false;
    const SceneObject& first = objects_.front();
    object_ = first.object;
    diagnostics_ = first.diagnostics;
    node_ = first.node;
    return true;
}

bool EvalSession::AddObject(const std::string& file, std::string& error) {
    auto* anim = static_cast<Animatable*>(plugin_->Class()->Create(FALSE));
    object_ = dynamic_cast<SimpleObject2*>(anim);
    if (!object_) {
        if (anim)
            anim->DeleteThis();
        error = "the plug-in could not create its object";
        return false;
    }
    const std::wstring name = fmt::format(L"Quillstream{:03}", objects_.size() + 1);
    node_ = hostcore::Host::Get().GetScene().CreateNode(object_, name.c_str());
    diagnostics_ = static_cast<IQuillstreamDiagnostics*>(
        object_->GetInterface(QUILLSTREAM_DIAGNOSTICS_INTERFACE));
    if (!diagnostics_ || !FindNamedParam(*object_, "filename")) {
        error = "the plug-in's object has no parameters";
        return false;
    }
    if (!ApplyOptions(error))
        return false;
    if (!LoadObjectFile(file, error))
        return false;
    SceneObject o;
    o.object = object_;
    o.diagnostics = diagnostics_;
    o.node = node_;
    o.file = file;
    // Objects on one file share its cache: its memory is counted once.
    o.countsMemory = std::none_of(objects_.begin(), objects_.end(),
                                  [&](const SceneObject& other) { return other.file == file; });
    objects_.push_back(o);
    return true;
}

bool EvalSession::LoadObjectFile(const std::string& file, std::string& error) {
    const std::u8string u8(file.begin(), file.end());
    std::error_code ec;
    // A folder, a FIFO or a device is not a cache (and a FIFO would not return).
    const bool notAFile = !interchange::NotAFileReason(file).empty();
    if (notAFile || !FileSource::Open(WidePath(file))) {
        error = CannotOpenText(file);
        return false;
    }
    // The object keeps the full path, as a scene does.
    std::filesystem::path full = std::filesystem::absolute(u8, ec);
    const std::u8string fullU8 = ec ? u8 : full.u8string();
    const std::wstring path = WidePath(std::string(fullU8.begin(), fullU8.end()));
    SetNamedParam(*object_, "filename", path.c_str());
    const auto start = std::chrono::steady_clock::now();
    const int updated = diagnostics_->UpdateFile();
    loadSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!updated) {
        // The plug-in says only that a file error occurred; the reader says which.
        std::string why = LoadRefusal(file, !options_.noMaintainFrameRate);
        if (why.empty())
            why = " could not be loaded: a file error occurred while reading it";
        error = file + why;
        return false;
    }
    return true;
}

std::string EvalSession::BuildFailureReason(std::int32_t index, int object) const {
    return SampleRefusal(objects_[object].file, index, !options_.noMaintainFrameRate);
}

const Mesh& EvalSession::EvalMesh() const {
    return object_->mesh;
}

std::uint64_t EvalSession::LoadedMemory() {
    std::uint64_t bytes = 0;
    for (const SceneObject& o : objects_)
        if (o.countsMemory)
            bytes += o.diagnostics->LoadedMemory();
    return bytes;
}

void EvalSession::BeginRun(TimeValue first) {
    if (options_.viewport)
        return;
    BroadcastNotification(NOTIFY_PRE_RENDER);
    for (const SceneObject& o : objects_)
        o.object->RenderBegin(first);
}

void EvalSession::EndRun(TimeValue last) {
    if (options_.viewport)
        return;
    for (const SceneObject& o : objects_)
        o.object->RenderEnd(last);
    BroadcastNotification(NOTIFY_POST_RENDER);
}

FrameReport EvalSession::Evaluate(TimeValue t) {
    hostcore::Host::Get().SetTime(t);
    reports_.resize(objects_.size());

    // The host asks every object for its mesh; an object rebuilds it only outside its validity.
    // The builds of the frame are timed together: a clock read around each object's would
    // weigh on a crowd's frame as much as the work of a small object.
    const auto start = std::chrono::steady_clock::now();
    for (SceneObject& o : objects_) {
        const Mesh& mesh = o.object->mesh;
        o.geomInvalidations = mesh.GeomCacheInvalidations();
        o.topoInvalidations = mesh.TopologyCacheInvalidations();
        o.rebuilt = !o.object->ivalid.InInterval(t);
        View view;
        BOOL needDelete = FALSE;
        o.object->GetRenderMesh(t, o.node, view, needDelete);
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    for (size_t i = 0; i < objects_.size(); ++i) {
        SceneObject& o = objects_[i];
        const Mesh& mesh = o.object->mesh;
        FrameReport& r = reports_[i];
        r = Report(t, o.rebuilt, o);
        r.facesChanged = mesh.TopologyCacheInvalidations() != o.topoInvalidations;
        r.vertsChanged = r.facesChanged || mesh.GeomCacheInvalidations() != o.geomInvalidations;
    }
    peakLoaded_ = std::max(peakLoaded_, LoadedMemory());

    if (!options_.viewport) {
        const auto before = std::chrono::steady_clock::now();
        RenderGlobalContext scene;
        BroadcastNotification(NOTIFY_POST_RENDERFRAME, &scene);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    }
    evalSeconds_ += seconds;
    frameSeconds_.push_back(seconds);
    return reports_.front();
}

FrameReport EvalSession::Report(TimeValue t, bool rebuilt, SceneObject& o) {
    FrameReport r;
    r.sceneTime = t;
    const QuillstreamEvalInfo info = o.diagnostics->EvalInfo(t);
    r.cacheTime = info.cacheTime;
    r.index = info.index;
    r.shows = info.index >= 0 && info.index < info.entries;
    // A mesh that was not rebuilt is the one the last build made.
    if (rebuilt)
        o.lastBuilt = o.diagnostics->LastBuildFilled();
    r.built = o.lastBuilt;

    const Mesh& mesh = o.object->mesh;
    r.validity = o.object->ivalid;
    r.numVerts = mesh.getNumVerts();
    r.numFaces = mesh.getNumFaces();
    r.numTVerts = mesh.getNumTVerts();
    r.bounds = o.diagnostics->MeshBounds();
    r.hashed = options_.hashes;
    if (r.hashed)
        r.hashes = HashMesh(mesh);
    return r;
}

bool EvalSession::CacheFrameRange(std::int64_t& first, std::int64_t& last) {
    bool any = false;
    for (const SceneObject& o : objects_) {
        std::int64_t a = 0;
        std::int64_t b = 0;
        if (!ObjectFrameRange(o, a, b))
            continue;
        first = any ? std::min(first, a) : a;
        last = any ? std::max(last, b) : b;
        any = true;
    }
    return any;
}

bool EvalSession::ObjectFrameRange(const SceneObject& o, std::int64_t& first, std::int64_t& last) {
    IQuillstreamDiagnostics& diagnostics = *o.diagnostics;
    std::int64_t a = 0;
    std::int64_t b = 0;
    if (!diagnostics.SceneTimeRange(a, b))
        return false;
    // Every scene frame whose time lies in the range: the first at or after its start, the
    // last before its end. A track plays whatever time it holds: its frames are the cache's
    // own.
    const double tpf = GetTicksPerFrame();
    first = static_cast<std::int64_t>(std::ceil(static_cast<double>(a) / tpf));
    last = static_cast<std::int64_t>(std::floor(static_cast<double>(b) / tpf));
    if (options_.timeType.value_or(kTimeOffset) != kTimeTrackview)
        SettleFrameRange(diagnostics, first, last);
    return true;
}

void EvalSession::SettleFrameRange(IQuillstreamDiagnostics& diagnostics, std::int64_t& first,
                                   std::int64_t& last) {
    // The range is the mapping's inverse for a constant speed; the object maps time through
    // its own rounding (and a time less than a sample before the first one shows it). A frame or
    // two at either end is settled by asking the object.
    const auto plays = [&](std::int64_t frame) {
        TimeValue t = 0;
        return FrameToTime(frame, t) && diagnostics.EvalInfo(t).inCache;
    };
    for (int k = 0; k < 2; ++k) {
        if (plays(first - 1))
            --first;
        else if (first < last && !plays(first))
            ++first;
        if (plays(last + 1))
            ++last;
        else if (last > first && !plays(last))
            --last;
    }
}

}  // namespace quillstream
