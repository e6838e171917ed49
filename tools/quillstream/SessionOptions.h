// The command line's evaluation options (the session's settings), and the scene times and
// frame ranges eval, play, view and export take.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "embedding/EvalSession.h"

struct ParamDef;

namespace quillstream {

// Adds FILE (one or more with `severalFiles`) and the evaluation options to `app`; the command
// line is refused when a time option is one the chosen time type ignores. The parameters'
// ranges are those the plug-in's class publishes.
void AddEvalOptions(CLI::App& app, EvalOptions& o, bool severalFiles = false);
// "--frame-scale applies only with --time-type scale", or empty when every time option given
// is one the time type reads.
std::string TimeTypeConflict(const EvalOptions& o);

// The plug-in's parameter `name` as its class publishes it, from the module loaded for the
// options when a range is first needed; null when the module cannot be loaded or has no such
// parameter. The command's session shares that module.
const ParamDef* OptionsModuleParam(const std::string& name);
// Holds the module loaded for the options until the program ends (main keeps one).
class OptionsModule {
public:
    OptionsModule() = default;
    ~OptionsModule();
    OptionsModule(const OptionsModule&) = delete;
    OptionsModule& operator=(const OptionsModule&) = delete;
};

// One scene time, given as --time TICKS or --frame F.
struct SceneTimeOptions {
    std::optional<TimeValue> time;
    std::optional<std::int64_t> frame;
};
void AddSceneTimeOptions(CLI::App& app, SceneTimeOptions& o);
// The time the options give, at the scene rate set up by the session; false after printing the
// usage error (prefixed with `who`) when there is none.
bool ResolveSceneTime(const std::string& who, const SceneTimeOptions& o, TimeValue& t);

// "3, 5 to 7, 12": frames in increasing order, runs joined.
std::string FrameListText(const std::vector<std::int64_t>& frames);

// The scene frames from `from` to `to`, the cache's own range where not given: kExitOk, or the
// exit code after printing why there are none (prefixed with `who`; `verb` says what would
// have been done with them).
int ResolveFrameRange(const std::string& who, EvalSession& session, const std::string& file,
                      std::optional<std::int64_t> from, std::optional<std::int64_t> to,
                      const char* verb, std::int64_t& first, std::int64_t& last);

}  // namespace quillstream
