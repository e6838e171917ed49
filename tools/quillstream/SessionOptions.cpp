// The command line's evaluation options, and the scene times and frame ranges eval, play, view
// and export take.
#include "SessionOptions.h"

#include <iostream>
#include <memory>

#include "Command.h"
#include "embedding/NamedParams.h"
#include "embedding/PluginHost.h"
#include "evaluation/TimeMapping.h"
#include "host/ParamBlockDesc.h"

namespace quillstream {
namespace {

// The module loaded for the options' ranges (null until one is needed, and when it could not be
// loaded).
PluginHost* g_optionsModule = nullptr;
// This is set on the first attempt whether or not the load works, so a failed load is not retried
// for every option that asks.
bool g_optionsModuleTried = false;

// The range the named parameter's spinner allows, as the descriptor the plug-in's class
// publishes states it. The module is loaded for it only when the range is needed.
CLI::Option* ParamRange(CLI::Option* option, const std::string& name, bool whole) {
    // The lambda captures the name by copy because it runs after ParamRange returns. It yields no
    // range when the module is missing, the parameter is unknown, or the parameter declares no
    // range.
    return LateRange(option, whole, [name]() -> std::optional<std::pair<double, double>> {
        const ParamDef* def = OptionsModuleParam(name);
        if (!def || !def->range)
            return std::nullopt;
        return std::make_pair(static_cast<double>(def->range->min),
                              static_cast<double>(def->range->max));
    });
}

}  // namespace

// The first call tries to load the module once. The unique_ptr frees a module that failed to load,
// and release hands a loaded one to the global. Later calls look the name up in that module's
// class, or return null when there is none.
const ParamDef* OptionsModuleParam(const std::string& name) {
    if (!g_optionsModuleTried) {
        g_optionsModuleTried = true;
        auto module = std::make_unique<PluginHost>();
        // Without the module the options take any number; the command's session then says why
        // the module could not be loaded.
        std::string error;
        if (module->Load(error))
            g_optionsModule = module.release();
    }
    return g_optionsModule ? FindPublishedParam(*g_optionsModule->Class(), name) : nullptr;
}

// The pointer is reset, but the tried flag stays set, so a later OptionsModuleParam returns null
// rather than loading again.
OptionsModule::~OptionsModule() {
    delete g_optionsModule;
    g_optionsModule = nullptr;
}

// severalFiles picks the positional argument: a list in o.files, or a single path in o.file.
void AddEvalOptions(CLI::App& app, EvalOptions& o, bool severalFiles) {
    // Each table maps the word a user types to the constant stored in the option.
    const std::vector<std::pair<std::string, int>> timeTypes{
        {"offset", kTimeOffset}, {"trackview", kTimeTrackview}, {"scale", kTimeScale}};
    const std::vector<std::pair<std::string, int>> rangeTypes{
        {"hide", kRangeHide}, {"hold", kRangeHold}, {"repeat", kRangeRepeat}};
    const std::vector<std::pair<std::string, int>> strengthTypes{{"object", 0}, {"vertex", 1}};

    if (severalFiles)
        app.add_option("FILE", o.files,
                       "The .hmf files, an object each in one scene (any file of a multi-file "
                       "set)")
            ->required();
    else
        app.add_option("FILE", o.file, "The .hmf file (any file of a multi-file set)")->required();
    // The bounds keep a frame at least one tick long.
    IntRange(app.add_option("--scene-fps", o.sceneFps,
                            "Scene frames per second; a frame is 4800/N ticks"),
             1, TIME_TICKSPERSEC)
        ->capture_default_str();
    Choice(app.add_option("--time-type", o.timeType,
                          "How scene time maps to cache time: offset (default), trackview or "
                          "scale"),
           timeTypes);
    // The last argument is true for parameters the range treats as whole numbers (frameOffset,
    // showEveryNFrames) and false for fractional ones.
    ParamRange(app.add_option("--frame-offset", o.frameOffset,
                              "Scene frame at which the cache starts (offset)"),
               "frameOffset", true);
    ParamRange(
        app.add_option("--frame-scale", o.frameScale, "Playback speed, constant over time (scale)"),
        "frameScale", false);
    IntRange(app.add_option("--trackview-time", o.trackviewTime,
                            "Cache time played, in ticks, constant over time (trackview)"),
             INT32_MIN, INT32_MAX);
    Choice(app.add_option("--in", o.inType, "Before the cache: hide (default), hold or repeat"),
           rangeTypes);
    Choice(app.add_option("--out", o.outType, "After the cache: hide (default), hold or repeat"),
           rangeTypes);
    ParamRange(app.add_option("--strength", o.strength, "Strength of the motion (default 1)"),
               "strength", false);
    Choice(app.add_option(
               "--strength-type", o.strengthType,
               "Strength about the object's origin (object, default) or the first sample (vertex)"),
           strengthTypes);
    app.add_flag("--interpolate", o.interpolate,
                 "Interpolate between samples (the render or the viewport setting, by the build)");
    CLI::Option* viewport = app.add_flag("--viewport", o.viewport,
                                         "Build as a viewport does (default: as a render does)");
    // --show-every, --skip and --vertex-mode each need --viewport, since they describe only the
    // viewport build.
    ParamRange(app.add_option("--show-every", o.showEvery,
                              "Viewport: show every N ticks of cache time only"),
               "showEveryNFrames", true)
        ->needs(viewport);
    IntRange(app.add_option("--skip", o.skip,
                            "Viewport: every N-th face (or vertex with --vertex-mode)"),
             1, INT32_MAX)
        ->needs(viewport);
    app.add_flag("--vertex-mode", o.vertexMode, "Viewport: vertices only, no faces")
        ->needs(viewport);
    app.add_flag("--no-maintain-frame-rate", o.noMaintainFrameRate,
                 "Play the cache at the scene's frame rate whatever rate its file states");
    // An option the chosen time type never reads would be a setting the user believes in and
    // the object ignores.
    app.callback([&o] {
        // With several files, o.file takes the first, so code that reads o.file works in both
        // forms.
        if (!o.files.empty())
            o.file = o.files.front();
        const std::string problem = TimeTypeConflict(o);
        if (!problem.empty())
            throw CLI::ValidationError(problem);
    });
}

// The first option, in table order, given with a time type that does not read it is reported. For
// example, "--frame-scale 2" without --time-type compares against offset, the default, and returns
// "--frame-scale applies only with --time-type scale". The result is an empty string when there is
// no conflict.
std::string TimeTypeConflict(const EvalOptions& o) {
    const struct {
        bool given;
        const char* option;
        int timeType;
        const char* needs;
    } uses[] = {{o.frameOffset.has_value(), "--frame-offset", kTimeOffset, "offset (the default)"},
                {o.frameScale.has_value(), "--frame-scale", kTimeScale, "scale"},
                {o.trackviewTime.has_value(), "--trackview-time", kTimeTrackview, "trackview"}};
    const int timeType = o.timeType.value_or(kTimeOffset);
    for (const auto& use : uses)
        if (use.given && use.timeType != timeType)
            return std::string(use.option) + " applies only with --time-type " + use.needs;
    return {};
}

// --frame excludes --time, so at most one of the two reaches ResolveSceneTime.
void AddSceneTimeOptions(CLI::App& app, SceneTimeOptions& o) {
    CLI::Option* time =
        IntRange(app.add_option("--time", o.time, "Scene time in ticks (4800 a second)"), INT32_MIN,
                 INT32_MAX);
    Whole(app.add_option("--frame", o.frame, "Scene frame: the time F times the ticks per frame"))
        ->excludes(time);
}

// --time is used as given. --frame goes through FrameToTime and fails when it falls outside the
// scene's range. Each failure prints its reason to stderr and returns false, leaving t untouched.
bool ResolveSceneTime(const std::string& who, const SceneTimeOptions& o, TimeValue& t) {
    if (!o.time && !o.frame) {
        std::cerr << who << ": give the scene time with --time TICKS or --frame F\n";
        return false;
    }
    if (o.time) {
        t = *o.time;
        return true;
    }
    if (!FrameToTime(*o.frame, t)) {
        std::cerr << who << ": --frame " << *o.frame << " lies outside the scene's time range\n";
        return false;
    }
    return true;
}

// A --from past --to is refused before the cache is asked. The cache's range fills whichever end
// is not given, and a cache with no samples is accepted only when both ends are given. With a
// cache of 0 to 100, "--from 50" gives 50 to 100, while "--from 150" gives 150 to 100 and is
// refused.
int ResolveFrameRange(const std::string& who, EvalSession& session, const std::string& file,
                      std::optional<std::int64_t> from, std::optional<std::int64_t> to,
                      const char* verb, std::int64_t& first, std::int64_t& last) {
    if (from && to && *from > *to) {
        std::cerr << who << ": --from " << *from << " comes after --to " << *to << "\n";
        return kExitUsage;
    }
    first = 0;
    last = 0;
    const bool cacheRange = session.CacheFrameRange(first, last);
    if (!cacheRange && !(from && to)) {
        std::cerr << who << ": " << file << " holds no samples; give --from and --to\n";
        return kExitFailure;
    }
    first = from.value_or(first);
    last = to.value_or(last);
    if (first > last) {
        std::cerr << who << ": the frames run from " << first << " to " << last
                  << " (the cache's range where not given): nothing to " << verb << "\n";
        return kExitUsage;
    }
    TimeValue t = 0;
    // Both ends must convert to scene time; the converted value itself is discarded.
    if (!FrameToTime(first, t) || !FrameToTime(last, t)) {
        std::cerr << who << ": the frames " << first << " to " << last
                  << " lie outside the scene's time range\n";
        return kExitUsage;
    }
    return kExitOk;
}

// Runs of consecutive frames collapse, so {1, 2, 3, 5, 7, 8} gives "1 to 3, 5, 7 to 8". An empty
// list gives an empty string, and a repeated frame, as in {1, 1}, is listed twice.
std::string FrameListText(const std::vector<std::int64_t>& frames) {
    std::string text;
    for (size_t i = 0; i < frames.size();) {
        size_t j = i;
        while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1)
            ++j;
        text += (text.empty() ? "" : ", ") + std::to_string(frames[i]);
        if (j > i)
            text += " to " + std::to_string(frames[j]);
        i = j + 1;
    }
    return text;
}

}  // namespace quillstream
