// The script console of `quillstream run`: the headless host's stand-in for the host's
// scripting language. One statement a line; objects are named by the scene nodes that show
// them and looked up again for every statement, so a deleted object is never reached.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "DialogConsole.h"

class Animatable;
class INode;
class Object;

namespace quillstream {

class PluginHost;

class ScriptConsole {
public:
    // `plugin` is loaded; listener text and results go to `out`, errors to `err`.
    ScriptConsole(PluginHost& plugin, std::ostream& out, std::ostream& err);

    // Runs every line of `in`. Stops at the first error unless `keepGoing`; an error is
    // reported as "<who>: line N: <message>". 0 when no line failed, else 1.
    int Run(std::istream& in, const std::string& who, bool keepGoing);

    // Pictures of the rollouts and dialogs the script shows go to `folder` (UTF-8).
    void WritePicturesTo(const std::string& folder) { dialogs_.WritePicturesTo(folder); }

    // Lines longer than this are refused.
    static constexpr size_t kMaxLineLength = 4096;

private:
    using Words = std::vector<std::string>;
    void Execute(const Words& words);
    void Create(const Words& w);
    void Clone(const Words& w);
    void Delete(const Words& w);
    void Set(const Words& w);
    void Get(const Words& w);
    void Call(const Words& w);
    void Select(const Words& w);
    void SceneFile(const Words& w);
    void Render(const Words& w);
    void Rollouts(const Words& w);

    INode* NodeNamed(const std::string& name) const;
    Object* ObjectOf(const std::string& name) const;
    void AddNode(Animatable* made, const std::string& name);

    PluginHost& plugin_;
    std::ostream& out_;
    std::ostream& err_;
    DialogConsole dialogs_;
};

// Splits a line into words: blanks separate them, double quotes hold blanks inside one word,
// "#" outside quotes starts a comment. Throws ScriptError for an unterminated quote.
std::vector<std::string> SplitScriptLine(const std::string& line);

}  // namespace quillstream
