// The script console of `quillstream run`: the host core's stand-in for the host's
// scripting language. One statement a line; objects are named by the scene nodes that show
// them and looked up again for every statement, so a deleted object is never reached.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "embedding/DialogConsole.h"

class Animatable;
class ClassDesc2;
class INode;
class Object;

namespace quillstream {

// How a script runs.
struct ScriptMode {
    bool keepGoing = false;  // go on after a line that fails
    bool strict = false;     // a call whose result is false fails its line
};

class ScriptConsole {
public:
    // `pluginClass` is the loaded plug-in's class; listener text and results go to `out`,
    // errors and the reasons of failed loads to `err`.
    ScriptConsole(ClassDesc2* pluginClass, std::ostream& out, std::ostream& err);

    // Runs every line of `in`. Stops at the first error unless `mode.keepGoing`; an error is
    // reported as "<who>: line N: <message>". 0 when no line failed, else 1.
    int Run(std::istream& in, const std::string& who, ScriptMode mode);

    // Pictures of the rollouts and dialogs the script shows go to `folder` (UTF-8).
    void WritePicturesTo(const std::string& folder) { dialogs_.WritePicturesTo(folder); }
    // The folder relative file names are found in until a scene is opened or saved (UTF-8;
    // empty: the working folder).
    void SetScriptFolder(const std::string& folder) { scriptFolder_ = folder; }

    // Lines longer than this are refused, and read no further.
    static constexpr size_t kMaxLineLength = 4096;

private:
    using Words = std::vector<std::string>;
    void RunLine(const std::string& line);
    void Execute(const Words& words);
    void Create(const Words& w);
    void Clone(const Words& w);
    void Delete(const Words& w);
    void Set(const Words& w);
    void Get(const Words& w);
    void Call(const Words& w);
    void ResultWasFalse(const std::wstring& function, Object& object);
    void Select(const Words& w);
    void SceneFile(const Words& w);
    void Render(const Words& w);
    void Rollouts(const Words& w);
    void Help(const Words& w);

    INode* NodeNamed(const std::string& name) const;
    Object* ObjectOf(const std::string& name) const;
    void AddNode(Animatable* made, const std::string& name);
    std::string FindFile(const std::string& name, bool assetFolders) const;
    // What the console prints starts on a line of its own, whatever the listener printed last.
    void EndListenerLine();
    void Note(const std::string& message);

    ClassDesc2* class_;
    std::ostream& out_;
    std::ostream& err_;
    DialogConsole dialogs_;
    ScriptMode mode_;
    std::string who_;
    int line_ = 0;
    bool listenerLineOpen_ = false;
    std::string scriptFolder_;
    std::string sceneFolder_;  // of the scene last opened or saved
};

}  // namespace quillstream
