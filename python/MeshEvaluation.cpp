// Building a mesh through the plug-in module for Python.
#include "MeshEvaluation.h"

#include <dlfcn.h>

#include <cmath>
#include <functional>
#include <map>

#include "ArrayInput.h"
#include "Errors.h"
#include "PathText.h"
#include "embedding/EvalSession.h"
#include "embedding/NamedParams.h"
#include "embedding/Published.h"
#include "evaluation/TimeMapping.h"
#include "host/FunctionPublishing.h"
#include "host/Mesh.h"
#include "host/Object.h"
#include "host/ParamBlockDesc.h"
#include "host/TextConvert.h"
#include "host/core/Host.h"
#include "plugin/QuillstreamDiagnostics.h"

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

// The value as Python shows it, shortened; an int too long to show by its size.
std::string Describe(py::handle value) {
    try {
        std::string text = py::repr(value);
        if (text.size() > 60)
            text = text.substr(0, 40) + "... (" + std::to_string(text.size()) + " characters)";
        return text;
    } catch (py::error_already_set&) {
        PyErr_Clear();
        return "a value too long to show";
    }
}

std::int64_t Integer(const std::string& name, py::handle value, std::int64_t min,
                     std::int64_t max) {
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
        throw Error(name + " must be an int, not " + Describe(value));
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (overflow || v < min || v > max)
        throw Error(name + " must be from " + std::to_string(min) + " to " + std::to_string(max) +
                    ", not " + Describe(value));
    return v;
}

double Real(const std::string& name, py::handle value, double min, double max) {
    if (!py::isinstance<py::float_>(value) && !py::isinstance<py::int_>(value))
        throw Error(name + " must be a number, not " + Describe(value));
    // An int beyond a double's range converts to no number at all.
    const double v = PyFloat_AsDouble(value.ptr());
    if (v == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        throw Error(name + " must be a finite number from " +
                    py::repr(py::float_(min)).cast<std::string>() + " to " +
                    py::repr(py::float_(max)).cast<std::string>() + ", not " + Describe(value));
    }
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

quillstream::PluginHost& SharedModule();

// The range of the plug-in's parameter `param` as its class publishes it.
const ParamRange& RangeOf(const char* param) {
    const ParamDef* def = quillstream::FindPublishedParam(*SharedModule().Class(), param);
    if (!def || !def->range)
        throw Error(std::string("the plug-in's object has no parameter \"") + param + "\"");
    return *def->range;
}

std::int64_t IntParam(const std::string& name, py::handle v, const char* param) {
    const ParamRange& r = RangeOf(param);
    return Integer(name, v, static_cast<std::int64_t>(r.min), static_cast<std::int64_t>(r.max));
}

float FloatParam(const std::string& name, py::handle v, const char* param) {
    const ParamRange& r = RangeOf(param);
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
             o.frameOffset = static_cast<int>(IntParam(n, v, "frameOffset"));
         }},
        {"frame_scale", [](EvalOptions& o, const std::string& n,
                           py::handle v) { o.frameScale = FloatParam(n, v, "frameScale"); }},
        {"trackview_time",
         [](EvalOptions& o, const std::string& n, py::handle v) {
             o.trackviewTime = static_cast<int>(Integer(n, v, INT32_MIN, INT32_MAX));
         }},
        {"in", [](EvalOptions& o, const std::string& n,
                  py::handle v) { o.inType = Choice(n, v, rangeTypes); }},
        {"out", [](EvalOptions& o, const std::string& n,
                   py::handle v) { o.outType = Choice(n, v, rangeTypes); }},
        {"strength", [](EvalOptions& o, const std::string& n,
                        py::handle v) { o.strength = FloatParam(n, v, "strength"); }},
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
             o.showEvery = static_cast<int>(IntParam(n, v, "showEveryNFrames"));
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
    std::string text = WideToUtf8(hostcore::Host::Get().ListenerText());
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

namespace {

// The plug-in module, loaded by the first player and kept for the life of the process: objects
// of it may outlive any one player, and unloading it at exit would race the interpreter's own
// teardown.
quillstream::PluginHost& SharedModule() {
    static quillstream::PluginHost* loaded = nullptr;
    if (!loaded) {
        auto module = std::make_unique<quillstream::PluginHost>();
        std::string error;
        if (!module->Load(error, PluginModulePath()))
            throw Error(error);
        loaded = module.release();
    }
    return *loaded;
}

}  // namespace

Player::Player(const std::filesystem::path& path, const py::dict& settings,
               bool straightPositions)
    : options_(OptionsFrom(settings)) {
    WidePathOf(path);
    options_.file = Utf8Path(path);
    file_ = path;
    options_.hashes = false;
    quillstream::PluginHost& module = SharedModule();
    hostcore::Host& host = hostcore::Host::Get();
    host.ClearOutputs();
    auto session = std::make_unique<quillstream::EvalSession>(options_, module);
    std::string error;
    if (!session->OpenOrExplain(error)) {
        const std::string said = ListenerLines();
        host.ClearOutputs();
        throw Error(said.empty() ? error : error + " (" + said + ")");
    }
    host.ClearOutputs();
    session_ = std::move(session);
    if (straightPositions)
        OpenPositionsReader();
}

// The reader of positions, for a plain build of a file it reads; without one every frame is
// built through the plug-in.
void Player::OpenPositionsReader() {
    positions_.reset();
    shown_.reset();
    if (!PlainBuild())
        return;
    try {
        positions_ = std::make_unique<Cache>(file_, false);
    } catch (const Error&) {
        // The plug-in plays what it loaded; the frames are then all built through it.
    }
}

// A render build without interpolation at full strength shows a sample's positions as the file
// holds them.
bool Player::PlainBuild() const {
    return !options_.viewport && !options_.interpolate && !options_.noMaintainFrameRate &&
           options_.strength.value_or(1.0f) == 1.0f && options_.files.size() <= 1;
}

// The positions at scene time t straight from the file, when the plug-in's build would show a
// sample's own positions unchanged on the topology the caller has; false to build through the
// plug-in.
bool Player::ReadPlainPositions(TimeValue t, py::array_t<float>& out) {
    if (!positions_ || !shown_)
        return false;
    const QuillstreamEvalInfo info = Session().Diagnostics()->EvalInfo(t);
    if (info.index < 0 || info.index >= info.entries || info.entries != positions_->SampleCount())
        return false;
    if (positions_->TopologyOf(info.index) != shown_)
        return false;
    return positions_->ReadPositions(info.index, reinterpret_cast<Point3*>(out.mutable_data()),
                                     static_cast<size_t>(out.shape(0)));
}

Player::~Player() {
    Close();
}

quillstream::EvalSession& Player::Session() {
    if (!session_)
        throw Error("the player of " + options_.file + " is closed");
    return *session_;
}

void Player::Close() {
    if (!session_)
        return;
    if (running_)
        session_->EndRun(0);
    running_ = false;
    session_.reset();
    positions_.reset();
    shown_.reset();
    hostcore::Host::Get().ClearOutputs();
}

void Player::Reload() {
    quillstream::EvalSession& session = Session();
    hostcore::Host& host = hostcore::Host::Get();
    host.SetFrameRate(options_.sceneFps);
    // The plug-in's own Reload, as its Reload button runs it: the file is read anew for every
    // object of its cache.
    FPInterface* fp =
        quillstream::FindPublishedInterface(*session.Class(), *session.Object(), L"Quillstream");
    const FunctionID reload = fp ? fp->GetDesc()->FindFn(L"Reload") : FP_NO_FUNCTION;
    if (reload == FP_NO_FUNCTION)
        throw Error("the plug-in publishes no Reload function");
    // The mesh built last is not kept: a new run builds from the file as it is now.
    if (running_)
        session.EndRun(0);
    running_ = false;
    FPValue result;
    const bool invoked = fp->Invoke(reload, host.Time(), result, nullptr) == FPS_OK;
    const std::string said = ListenerLines();
    host.ClearOutputs();
    const bool reads = positions_ != nullptr;
    positions_.reset();
    shown_.reset();
    if (!invoked || !result.i)
        throw Error(options_.file + " could not be reloaded" + (said.empty() ? "" : ": " + said));
    if (reads)
        OpenPositionsReader();
}

TimeValue Player::SceneTime(std::optional<std::int64_t> time, std::optional<std::int64_t> frame) {
    if (time.has_value() == frame.has_value())
        throw Error("give the scene time as time=TICKS or frame=F, one of them");
    if (time && (*time < INT32_MIN || *time > INT32_MAX))
        throw Error("time=" + std::to_string(*time) + " lies outside the scene's time range");
    // Other players may run the scene at another rate.
    hostcore::Host::Get().SetFrameRate(options_.sceneFps);
    TimeValue t = 0;
    if (time)
        t = static_cast<TimeValue>(*time);
    else if (!quillstream::FrameToTime(*frame, t))
        throw Error("frame=" + std::to_string(*frame) + " lies outside the scene's time range");
    return t;
}

const quillstream::FrameReport& Player::Evaluate(TimeValue t) {
    quillstream::EvalSession& session = Session();
    // A render player's frames are the frames of one render run, from its first evaluation to
    // close().
    if (!running_) {
        session.BeginRun(t);
        running_ = true;
    }
    report_ = session.Evaluate(t);
    hostcore::Host::Get().ClearOutputs();
    shown_.reset();
    if (positions_ && report_.shows && report_.built)
        shown_ = positions_->TopologyOf(report_.index);
    return report_;
}

BuiltMesh Player::Mesh(std::optional<std::int64_t> time, std::optional<std::int64_t> frame) {
    const quillstream::FrameReport& r = Evaluate(SceneTime(time, frame));
    BuiltMesh m;
    CopyMesh(Session().EvalMesh(), m);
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

py::object Player::Vertices(std::optional<std::int64_t> time, std::optional<std::int64_t> frame,
                            py::object out) {
    const TimeValue t = SceneTime(time, frame);
    if (!out.is_none()) {
        py::array_t<float> a = CheckedPointBuffer(out, "out");
        if (ReadPlainPositions(t, a)) {
            report_.facesChanged = false;
            return out;
        }
    }
    const quillstream::FrameReport& r = Evaluate(t);
    // The plug-in keeps the mesh it had when a sample it should show cannot be read: those are
    // not the positions of this time.
    if (r.shows && !r.built) {
        std::string why = Session().BuildFailureReason(r.index);
        if (why.empty())
            why = " could not be read";
        throw Error(options_.file + ": sample " + std::to_string(r.index) + why);
    }
    const ::Mesh& mesh = Session().EvalMesh();
    const auto count = static_cast<size_t>(mesh.getNumVerts());
    if (out.is_none())
        return PointArray(mesh.getVertPtr(), count);
    CopyPointsInto(out, mesh.getVertPtr(), count, "out");
    return out;
}

BuiltMesh BuildMesh(const std::filesystem::path& path, std::optional<std::int64_t> time,
                    std::optional<std::int64_t> frame, const py::dict& settings) {
    // The time is checked before the file is loaded, as it always was.
    if (time.has_value() == frame.has_value())
        throw Error("give the scene time as time=TICKS or frame=F, one of them");
    Player player(path, settings, false);
    return player.Mesh(time, frame);
}

}  // namespace qspy
