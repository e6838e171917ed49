// What the script console tells a user exploring it (`help ...`): the statements, the
// published functions, the parameters with their types, ranges and defaults, and the controls
// of a rollout with their ids and labels. Everything but the statements is read from the
// plug-in's own tables, so the help cannot drift from what the plug-in does.
#pragma once

#include <string>

class ClassDesc2;

namespace quillstream {

std::string StatementsHelp();
// One line a function: "FillRange StartFrame:int EndFrame:int -> bool".
std::string FunctionsHelp(ClassDesc2& pluginClass);
// One line a parameter: "strength: float from 0.001 to 1000, default 1".
std::string ParametersHelp(ClassDesc2& pluginClass);
// The rollout titled `rollout` (any case): one line a control that has an id, with its kind,
// its label and the parameter it shows. ScriptError when there is no such rollout.
std::string ControlsHelp(ClassDesc2& pluginClass, const std::string& rollout);

}  // namespace quillstream
