// Building a mesh through the plug-in module for Python.
#include "MeshEvaluation.h"

#include <dlfcn.h>

#include <cmath>
#include <functional>
#include <map>

#include "ArrayInput.h"
#include "Errors.h"
#include "EvalSession.h"
#include "PathText.h"
#include "evaluation/TimeMapping.h"
#include "host/headless/HeadlessHost.h"
#include "host/Mesh.h"
#include "host/ParamBlockDesc.h"
#include "host/TextConvert.h"
#include "plugin/ParamIds.h"
#include "plugin/QuillstreamParamBlock.h"

namespace py = pybind11;

namespace qspy {
namespace {

using quillstream::EvalOptions;

// The plug-in module beside an installed Python module (lib/quillstream from its folder), else
// the one the build made.
std::wstring PluginModulePath() {
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&PluginModulePath), &self) && self.dli_fname) {
        std::error_code ec;
        const std::filesystem::path installed =
            std::filesystem::path(self.dli_fname).parent_path() / QS_INSTALLED_PLUGIN_MODULE;
        if (std::filesystem::is_regular_file(installed, ec))
            return WidePathOf(installed.lexically_normal());
    }
    return WidePathOf(std::filesystem::path(QS_BUILD_PLUGIN_MODULE));
}

std::string Describe(py::handle value) {
    return py::repr(value);
}

std::int64_t Integer(const std::string& name, py::handle value, std::int64_t min,
                     std::int64_t max) {
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
        throw Error(name + " must be an int, not " + Describe(value));
    const std::int64_t v = value.cast<std::int64_t>();
    if (v < min || v > max)
        throw Error(name + " must be from " + std::to_string(min) + " to " + std::to_string(max) +
                    ", not " + std::to_string(v));
    return v;
}

double Real(const std::string& name, py::handle value, double min, double max) {
    if (!py::isinstance<py::float_>(value) && !py::isinstance<py::int_>(value))
        throw Error(name + " must be a number, not " + Describe(value));
    const double v = value.cast<double>();
    // NaN would pass any range comparison, and an infinity would be clamped.
    if (!std::isfinite(v) || v < min || v > max)
        throw Error(name + " must be a finite number from " +
                    py::repr(py::float_(min)).cast<std::string>() + " to " +
                    py::repr(py::float_(max)).cast<std::string>() + ", not " + Describe(value));
    return v;
}

bool Flag(const std::string& name, py::handle value) {
    if (!py::isinstance<py::bool_>(value))
        throw Error(name + " must be True or False, not " + Describe(value));
    return value.cast<bool>();
}

int Choice(const std::string& name, py::handle value,
           const std::vector<std::pair<std::string, int>>& names) {
    std::string all;
    for (const auto& [word, v] : names) {
        if (py::isinstance<py::str>(value) && value.cast<std::string>() == word)
            return v;
        all += (all.empty() ? "" : ", ") + word;
    }
    throw Error(name + " must be one of " + all + ", not " + Describe(value));
}

const ParamRange& RangeOf(ParamID id) {
    return *GetQuillstreamParamBlockDesc().GetParamDefByID(id)->range;
}

std::int64_t IntParam(const std::string& name, py::handle v, ParamID id) {
    const ParamRange& r = RangeOf(id);
    return Integer(name, v, static_cast<std::int64_t>(r.min), static_cast<std::int64_t>(r.max));
}

float FloatParam(const std::string& name, py::handle v, ParamID id) {
    const ParamRange& r = RangeOf(id);
    return static_cast<float>(Real(name, v, r.min, r.max));
}

using Setter = std::function<void(EvalOptions&, const std::string&, py::handle)>;

const std::map<std::string, Setter>& Setters() {
    static const std::vector<std::pair<std::string, int>> timeTypes{
        {"offset", kTimeOffset}, {"trackview", kTimeTrackview}, {"scale", kTimeScale}};
    static const std::vector<std::pair<std::string, int>> rangeTypes{
        {"hide", kRangeHide}, {"hold", kRangeHold}, {"repeat", kRangeRepeat}};
    static const std::vector<std::pair<std::string, int>> strengthTypes{{"object", 0},
                                                                        {"vertex", 1}};
    static const std::map<std::string, Setter> setters{
        {"scene_fps",
         [](EvalOptions& o, const std::string& n, py::handle v) {
             o.sceneFps = static_cast<int>(Integer(n, v, 1, TIME_TICKSPERSEC));
         }},
        {"time_type", [](EvalOptions& o, const std::string& n,
                         py::handle v) { o.timeType = Choice(n, v, timeTypes); }},
        {"frame_offset",
         [](EvalOptions& o, const std::string& n, py::handle v) {
             o.frameOffset = static_cast<int>(IntParam(n, v, pb_frameOffset));
         }},
        {"frame_scale", [](EvalOptions& o, const std::string& n,
                           py::handle v) { o.frameScale = FloatParam(n, v, pb_frameScale); }},
        {"trackview_time",
         [](EvalOptions& o, const std::string& n, py::handle v) {
             o.trackviewTime = static_cast<int>(Integer(n, v, INT32_MIN, INT32_MAX));
         }},
        {"in", [](EvalOptions& o, const std::string& n,
                  py::handle v) { o.inType = Choice(n, v, rangeTypes); }},
        {"out", [](EvalOptions& o, const std::string& n,
                   py::handle v) { o.outType = Choice(n, v, rangeTypes); }},
        {"strength", [](EvalOptions& o, const std::string& n,
                        py::handle v) { o.strength = FloatParam(n, v, pb_strength); }},
        {"strength_type", [](EvalOptions& o, const std::string& n,
                             py::handle v) { o.strengthType = Choice(n, v, strengthTypes); }},
        {"interpolate",
         [](EvalOptions& o, const std::string& n, py::handle v) { o.interpolate = Flag(n, v); }},
        {"no_maintain_frame_rate", [](EvalOptions& o, const std::string& n,
                                      py::handle v) { o.noMaintainFrameRate = Flag(n, v); }},
        {"viewport",
         [](EvalOptions& o, const std::string& n, py::handle v) { o.viewport = Flag(n, v); }},
        {"show_every",
         [](EvalOptions& o, const std::string& n, py::handle v) {
             o.showEvery = static_cast<int>(IntParam(n, v, pb_showEveryNFrames));
         }},
        {"skip", [](EvalOptions& o, const std::string& n,
                    py::handle v) { o.skip = static_cast<int>(Integer(n, v, 1, INT32_MAX)); }},
        {"vertex_mode",
         [](EvalOptions& o, const std::string& n, py::handle v) { o.vertexMode = Flag(n, v); }},
    };
    return setters;
}

EvalOptions OptionsFrom(const py::dict& settings) {
    EvalOptions o;
    bool viewportOnly = false;
    for (const auto& [key, value] : settings) {
        std::string name = py::str(key);
        if (name == "in_")
            name = "in";
        const auto setter = Setters().find(name);
        if (setter == Setters().end())
            throw Error(std::string("mesh() has no setting '") + py::str(key).cast<std::string>() +
                        "'; it takes " + MeshSettingNames());
        setter->second(o, name, value);
        viewportOnly |= name == "show_every" || name == "skip" || name == "vertex_mode";
    }
    if (viewportOnly && !o.viewport)
        throw Error("show_every, skip and vertex_mode apply to viewport builds: add viewport=True");
    return o;
}

void CopyMesh(const Mesh& mesh, BuiltMesh& out) {
    out.vertices = PointArray(mesh.getVertPtr(), static_cast<size_t>(mesh.getNumVerts()));
    const MeshFace* f = mesh.getFacePtr();
    out.faces = IndexArray(f ? f->v : nullptr, static_cast<size_t>(mesh.getNumFaces()),
                           sizeof(MeshFace) / 4);
    out.uvs = PointArray(mesh.getTVertPtr(), static_cast<size_t>(mesh.getNumTVerts()));
    const TVFace* t = mesh.getTVFacePtr();
    out.uvFaces = IndexArray(t ? t->t : nullptr, static_cast<size_t>(mesh.getNumTVFaces()),
                             sizeof(TVFace) / 4);
}

// What the plug-in wrote to the listener while the session ran, as one line.
std::string ListenerLines() {
    std::string text = WideToUtf8(headless::HeadlessHost::Get().ListenerText());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

}  // namespace

const char* MeshSettingNames() {
    return "scene_fps, time_type, frame_offset, frame_scale, trackview_time, in (or in_), out, "
           "strength, strength_type, interpolate, no_maintain_frame_rate, viewport, "
           "show_every, skip and vertex_mode";
}

BuiltMesh BuildMesh(const std::filesystem::path& path, std::optional<std::int64_t> time,
                    std::optional<std::int64_t> frame, const py::dict& settings) {
    if (time.has_value() == frame.has_value())
        throw Error("give the scene time as time=TICKS or frame=F, one of them");
    if (time && (*time < INT32_MIN || *time > INT32_MAX))
        throw Error("time=" + std::to_string(*time) + " lies outside the scene's time range");
    EvalOptions o = OptionsFrom(settings);
    WidePathOf(path);
    o.file = Utf8Path(path);
    o.pluginModule = PluginModulePath();

    headless::HeadlessHost& host = headless::HeadlessHost::Get();
    host.ClearOutputs();
    quillstream::EvalSession session(o);
    TimeValue t = 0;
    if (time)
        t = static_cast<TimeValue>(*time);
    else if (!quillstream::FrameToTime(*frame, t))
        throw Error("frame=" + std::to_string(*frame) + " lies outside the scene's time range");
    std::string error;
    if (!session.OpenOrExplain(error)) {
        const std::string said = ListenerLines();
        throw Error(said.empty() ? error : error + " (" + said + ")");
    }
    session.BeginRun(t);
    const quillstream::FrameReport r = session.Evaluate(t);
    BuiltMesh m;
    CopyMesh(session.EvalMesh(), m);
    session.EndRun(t);
    host.ClearOutputs();

    m.sceneTime = r.sceneTime;
    m.cacheTime = r.cacheTime;
    m.index = r.index;
    m.built = r.built;
    const Point3 box[2] = {r.bounds.pmin, r.bounds.pmax};
    m.bounds = PointArray(box, 2);
    if (!r.validity.Empty())
        m.valid = std::make_pair(std::int64_t{r.validity.Start()}, std::int64_t{r.validity.End()});
    return m;
}

}  // namespace qspy
