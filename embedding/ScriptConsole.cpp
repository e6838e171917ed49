// The script console's statements.
#include "embedding/ScriptConsole.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <exception>
#include <filesystem>
#include <istream>
#include <ostream>
#include <stdexcept>

#include <fmt/format.h>

#include "cachefile/FileSummary.h"
#include "embedding/ConsoleHelp.h"
#include "embedding/FileTexts.h"
#include "embedding/NamedParams.h"
#include "embedding/Published.h"
#include "embedding/ScriptLine.h"
#include "host/ClassDesc.h"
#include "host/FunctionPublishing.h"
#include "host/INode.h"
#include "host/MessageBox.h"
#include "host/Notify.h"
#include "host/Object.h"
#include "host/ParamBlock.h"
#include "host/TextConvert.h"
#include "host/core/UserInput.h"
#include "host/core/Host.h"

namespace quillstream {
namespace {

// A node as the scripting language writes it.
std::string NodeText(INode* node) {
    // A null node prints as "undefined", the same word Call reads as a null node argument. Any
    // other node is "$" plus its name, e.g. node Box01 prints "$Box01".
    if (!node)
        return "undefined";
    std::string text(1, '$');
    return text.append(Narrow(node->GetName()));
}

// The count includes the verb, so Expect(w, 2, 2, ...) means exactly one argument. A statement
// outside [least, most] gets the usage text as its error.
void Expect(const std::vector<std::string>& w, size_t least, size_t most, const char* usage) {
    if (w.size() < least || w.size() > most)
        throw ScriptError(std::string("usage: ") + usage);
}

std::int32_t ToInt(const std::string& text) {
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    // The number is read into 64 bits first, so "3000000000" is read whole and then refused by the
    // range check. Text left after the digits (p != end, as in "12x") or a leading space or "+" is
    // refused too, since from_chars accepts neither.
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || v < INT32_MIN || v > INT32_MAX)
        throw ScriptError("\"" + text + "\" is not a 32-bit integer");
    return static_cast<std::int32_t>(v);
}

// A finite number: "nan" and the infinities would pass any range check.
float ToFloat(const std::string& text) {
    // std::stof throws when there is no number or it is out of range. The catch turns both into
    // the same error as trailing text ("1.5x", where used < size) or a non-finite value.
    try {
        size_t used = 0;
        const float v = std::stof(text, &used);
        if (used == text.size() && std::isfinite(v))
            return v;
    } catch (const std::exception&) {
    }
    throw ScriptError("\"" + text + "\" is not a number");
}

// Only these six exact lowercase words are read; "True" or "yes" throw.
BOOL ToBool(const std::string& text) {
    if (text == "true" || text == "on" || text == "1")
        return TRUE;
    if (text == "false" || text == "off" || text == "0")
        return FALSE;
    throw ScriptError("\"" + text + "\" is not true or false");
}

// A time in ticks, or in frames at the scene rate with an "f" ("12f").
TimeValue ToTime(const std::string& text) {
    // The frame count is multiplied in 64 bits, so a large one is refused rather than wrapped.
    // When GetTicksPerFrame() is 160, "12f" gives 1920 ticks. A bare "f" passes an empty string to
    // ToInt, which throws.
    if (!text.empty() && text.back() == 'f') {
        const std::int64_t ticks =
            std::int64_t{ToInt(text.substr(0, text.size() - 1))} * GetTicksPerFrame();
        if (ticks < INT32_MIN || ticks > INT32_MAX)
            throw ScriptError("\"" + text + "\" is not a time");
        return static_cast<TimeValue>(ticks);
    }
    // Text without the trailing "f" is ticks, under ToInt's rules.
    return ToInt(text);
}

}  // namespace

// The dialogs get the same class and output stream, so rollout and dialog output interleaves with
// statement results.
ScriptConsole::ScriptConsole(ClassDesc2* pluginClass, std::ostream& out, std::ostream& err)
    : class_(pluginClass), out_(out), err_(err), dialogs_(pluginClass, out) {}

// Returns 1 when any line or the closing checks failed, else 0; keepGoing decides whether reading
// continues after the first failure.
int ScriptConsole::Run(std::istream& in, const std::string& who, ScriptMode mode) {
    hostcore::Host& host = hostcore::Host::Get();
    mode_ = mode;
    who_ = who;
    // What the library prints reaches the user in order with the results.
    host.SetListenerEcho([this](const std::wstring& text) {
        out_ << Narrow(text) << std::flush;
        if (!text.empty())
            listenerLineOpen_ = text.back() != L'\n';
    });
    int failed = 0;
    // out_ is flushed before the error goes to err_, so when both reach one terminal the error
    // follows the output that led to it.
    const auto report = [&](const std::exception& e) {
        out_ << std::flush;
        err_ << who << ": line " << line_ << ": " << e.what() << "\n" << std::flush;
        failed = 1;
    };
    std::string line;
    // line_ is a member so that report and Note can name the current line. It counts every line
    // read, blank ones included, starting at 1.
    for (line_ = 1;; ++line_) {
        const LineRead read = ReadScriptLine(in, line, kMaxLineLength);
        if (read == LineRead::End)
            break;
        try {
            // An overlong line is thrown like any other error, so it is reported against its own
            // number and keepGoing applies to it.
            if (read == LineRead::TooLong)
                throw ScriptError("the line is longer than " + std::to_string(kMaxLineLength) +
                                  " characters");
            RunLine(line);
        } catch (const std::exception& e) {
            // A script error, or one the host or the plug-in raised (an index out of range).
            report(e);
            // Without keepGoing the first failure ends reading, but the rollouts are still closed
            // and the answers checked below.
            if (!mode_.keepGoing)
                break;
        }
    }
    try {
        // The rollouts still open close with the session (their pictures are written).
        dialogs_.CloseRollouts();
        dialogs_.CheckAnswers();
    } catch (const std::exception& e) {
        // After end of input, line_ is one past the last line, so the decrement names the last
        // line. After a stop on an error, it names the line before the failed one.
        --line_;
        report(e);
    }
    // Queued dialog answers and the echo are cleared on every path, so nothing from this script
    // reaches a later run.
    hostcore::ClearDialogAnswers();
    host.SetListenerEcho(nullptr);
    return failed;
}

// A line that splits into no words runs nothing. CheckAnswers runs after every line, so a problem
// a dialog answer met is reported on the statement that caused it.
void ScriptConsole::RunLine(const std::string& line) {
    const Words words = SplitScriptLine(line);
    if (!words.empty())
        Execute(words);
    // What a dialog answer of this statement could not do, and its pictures.
    dialogs_.CheckAnswers();
}

// Ends the line the library's echo left open, so the next result starts on its own line. The flag
// is reset so the break is written only once.
void ScriptConsole::EndListenerLine() {
    if (listenerLineOpen_)
        out_ << "\n";
    listenerLineOpen_ = false;
}

// A remark in the same "who: line N:" form as an error, but it does not set Run's failure result.
void ScriptConsole::Note(const std::string& message) {
    out_ << std::flush;
    err_ << who_ << ": line " << line_ << ": " << message << "\n" << std::flush;
}

// Dispatch on the first word, compared exactly. Verbs with more than a few lines of handling go to
// their own methods.
void ScriptConsole::Execute(const Words& w) {
    const std::string& verb = w[0];
    hostcore::Host& host = hostcore::Host::Get();
    if (verb == "create") {
        Create(w);
    } else if (verb == "clone") {
        Clone(w);
    } else if (verb == "delete") {
        Delete(w);
    } else if (verb == "set") {
        Set(w);
    } else if (verb == "get") {
        Get(w);
    } else if (verb == "call") {
        Call(w);
    } else if (verb == "time") {
        Expect(w, 2, 2, "time TICKS|FRAMESf");
        host.SetTime(ToTime(w[1]));
    } else if (verb == "fps") {
        Expect(w, 2, 2, "fps N");
        const int fps = ToInt(w[1]);
        // The upper bound is the tick rate itself (the message gives it as 4800), so at the
        // highest rate a frame lasts one tick.
        if (fps < 1 || fps > TIME_TICKSPERSEC)
            throw ScriptError("the frame rate must lie between 1 and 4800");
        host.SetFrameRate(fps);
    } else if (verb == "select") {
        Select(w);
    } else if (verb == "save" || verb == "open" || verb == "merge") {
        SceneFile(w);
    } else if (verb == "render") {
        Render(w);
    } else if (verb == "answer") {
        Expect(w, 2, 2, "answer ok|cancel|yes|no");
        const std::string& a = w[1];
        // 0 marks a word that is none of the four answers.
        const int answer = a == "ok"       ? IDOK
                           : a == "cancel" ? IDCANCEL
                           : a == "yes"    ? IDYES
                           : a == "no"     ? IDNO
                                           : 0;
        if (!answer)
            throw ScriptError("\"" + a + "\" is not ok, cancel, yes or no");
        host.QueueMessageBoxAnswer(answer);
    } else if (verb == "rollouts") {
        Rollouts(w);
    } else if (verb == "press" || verb == "spin" || verb == "choose" || verb == "type" ||
               verb == "show") {
        // These verbs name the rollout as their second word. The usage text ends with the verb's
        // value word, e.g. "usage: spin ROLLOUT ID VALUE".
        if (w.size() < 3)
            throw ScriptError("usage: " + verb + " ROLLOUT ID" +
                              (verb == "spin"     ? " VALUE"
                               : verb == "choose" ? " LINE"
                               : verb == "type"   ? " TEXT"
                                                  : ""));
        // The rollout word is removed so ParseControlStep sees the verb and then the control's
        // words. For example, "spin Main radius 5" becomes "spin radius 5".
        Words step(w);
        step.erase(step.begin() + 1);
        // "show" prints, so an open listener line is ended first.
        if (verb == "show")
            EndListenerLine();
        dialogs_.Act(w[1], ParseControlStep(step, 0));
    } else if (verb == "dialog") {
        dialogs_.QueueDialogAnswer(ParseDialogAnswer(w, 1));
    } else if (verb == "file") {
        // File names in select and open steps are resolved now with FindFile, without the asset
        // folders, rather than when the dialog appears.
        std::vector<UserStep> steps = ParseFileAnswer(w, 1);
        // The open-file dialog starts in the script's (or scene's) folder.
        for (UserStep& step : steps)
            if (step.kind == UserStep::Kind::Select || step.kind == UserStep::Kind::Open)
                step.text = FindFile(step.text, false);
        dialogs_.QueueFileAnswer(std::move(steps));
    } else if (verb == "help") {
        Help(w);
    } else if (verb == "esc") {
        Expect(w, 2, 2, "esc N");
        // Zero or a negative count is refused, since the ESC press is placed after at least one
        // check.
        const int n = ToInt(w[1]);
        if (n < 1)
            throw ScriptError("ESC comes after at least one check");
        host.PressEscAfter(n);
    } else {
        throw ScriptError("unknown statement \"" + verb + "\"");
    }
}

// Throws instead of returning null, so a statement stops at the first unknown node name.
INode* ScriptConsole::NodeNamed(const std::string& name) const {
    INode* node = hostcore::Host::Get().GetScene().FindNode(Wide(name));
    if (!node)
        throw ScriptError("no node named \"" + name + "\"");
    return node;
}

Object* ScriptConsole::ObjectOf(const std::string& name) const {
    Object* object = NodeNamed(name)->GetObjectRef();
    if (!object)
        throw ScriptError("node \"" + name + "\" shows no object");
    return object;
}

// Takes ownership of what the class or a clone made. A result that is not an Object is deleted
// before the error is thrown, and a null result gets the same error.
void ScriptConsole::AddNode(Animatable* made, const std::string& name) {
    auto* object = dynamic_cast<Object*>(made);
    if (!object) {
        if (made)
            made->DeleteThis();
        throw ScriptError("the plug-in could not create its object");
    }
    hostcore::Host::Get().GetScene().CreateNode(object, Wide(name));
}

void ScriptConsole::Create(const Words& w) {
    Expect(w, 2, 2, "create NODE");
    // The name is checked before the class creates anything, so a taken name leaves no object
    // behind.
    if (hostcore::Host::Get().GetScene().FindNode(Wide(w[1])))
        throw ScriptError("a node named \"" + w[1] + "\" exists already");
    if (!class_)
        throw ScriptError("the plug-in could not create its object");
    AddNode(static_cast<Animatable*>(class_->Create(FALSE)), w[1]);
}

void ScriptConsole::Clone(const Words& w) {
    Expect(w, 3, 3, "clone NODE NEWNODE");
    Object* original = ObjectOf(w[1]);
    // Here the name is checked after the original is found but before the copy is made, so either
    // failure leaves no clone.
    if (hostcore::Host::Get().GetScene().FindNode(Wide(w[2])))
        throw ScriptError("a node named \"" + w[2] + "\" exists already");
    RemapDir remap;
    AddNode(remap.CloneRef(original), w[2]);
}

void ScriptConsole::Delete(const Words& w) {
    Expect(w, 2, 2, "delete NODE");
    INode* node = NodeNamed(w[1]);
    // The panel lets go of an object before it can go.
    if (dialogs_.Edited() && node->GetObjectRef() == dialogs_.Edited())
        dialogs_.CloseRollouts();
    hostcore::Host::Get().GetScene().DeleteNode(node);
}

// A valid form is "open NODE" or "close". A wrong second word gets its own message; the right word
// with the wrong count gets the usage text.
void ScriptConsole::Rollouts(const Words& w) {
    if (w.size() == 3 && w[1] == "open")
        dialogs_.OpenRollouts(*ObjectOf(w[2]), w[2]);
    else if (w.size() == 2 && w[1] == "close")
        dialogs_.CloseRollouts();
    else if (w.size() >= 2 && w[1] != "open" && w[1] != "close")
        throw ScriptError("\"" + w[1] + "\" is not open or close");
    else
        throw ScriptError("usage: rollouts open NODE|rollouts close");
}

namespace {

// hasBlock separates the two errors: an object with no parameter block at all, and a block that
// lacks the name.
NamedParam FindParam(Object& object, const std::string& name) {
    bool hasBlock = false;
    if (const std::optional<NamedParam> p = FindNamedParam(object, name, &hasBlock))
        return *p;
    if (!hasBlock)
        throw ScriptError("the object has no parameters");
    throw ScriptError("no parameter named \"" + name + "\"");
}

// A value outside the parameter's range is refused, as the host's scripting language and the
// rollout's spinners refuse it.
template <class T>
T InRange(const ParamDef& def, T value, const std::string& text) {
    // Only definitions with a range are checked. The message quotes the text as typed: with range
    // 0 to 100, "150" gives "NAME must lie between 0 and 100 ("150" given)".
    if (def.range && (value < def.range->min || value > def.range->max))
        throw ScriptError(fmt::format("{} must lie between {} and {} (\"{}\" given)",
                                      Narrow(def.internalName), def.range->min, def.range->max,
                                      text));
    return value;
}

}  // namespace

void ScriptConsole::Set(const Words& w) {
    Expect(w, 4, 4, "set NODE PARAMETER VALUE");
    const NamedParam p = FindParam(*ObjectOf(w[1]), w[2]);
    // Set and Get both act at the host's current time, which the time statement changes.
    const TimeValue t = hostcore::Host::Get().Time();
    const std::string& v = w[3];
    const ParamDef& def = *p.def;
    switch (def.type) {
        case TYPE_FLOAT:
            p.block->SetValue(def.id, t, InRange(def, ToFloat(v), v));
            break;
        case TYPE_INT:
            p.block->SetValue(def.id, t, InRange(def, ToInt(v), v));
            break;
        case TYPE_BOOL:
            // Booleans take no range check.
            p.block->SetValue(def.id, t, ToBool(v));
            break;
        case TYPE_TIMEVALUE:
            p.block->SetValue(def.id, t, InRange(def, ToTime(v), v));
            break;
        case TYPE_STRING: {
            // A cache file's relative name is found as the host finds it.
            const bool file = std::wstring(def.internalName) == L"filename";
            p.block->SetValue(def.id, t, Wide(file ? FindFile(v, true) : v).c_str());
            break;
        }
        // Every type not handled above is refused with the node-table message.
        default:
            throw ScriptError("\"" + w[2] + "\" is a node table: use AddObject and RemoveObject");
    }
}

void ScriptConsole::Get(const Words& w) {
    Expect(w, 3, 3, "get NODE PARAMETER");
    const NamedParam p = FindParam(*ObjectOf(w[1]), w[2]);
    const TimeValue t = hostcore::Host::Get().Time();
    std::string text;
    switch (p.def->type) {
        case TYPE_FLOAT: {
            // std::to_string prints six decimals, so 2.5 reads back as "2.500000".
            text = std::to_string(p.block->GetFloat(p.def->id, t));
            break;
        }
        case TYPE_BOOL:
            text = p.block->GetInt(p.def->id, t) ? "true" : "false";
            break;
        case TYPE_STRING:
            text.append(1, '"').append(Narrow(p.block->GetStr(p.def->id, t))).append(1, '"');
            break;
        // A node table prints as a script array, with empty entries as undefined, e.g. #($Box01,
        // undefined).
        case TYPE_INODE_TAB: {
            text = "#(";
            for (int i = 0; i < p.block->Count(p.def->id); ++i) {
                text.append(i ? ", " : "").append(NodeText(p.block->GetINode(p.def->id, t, i)));
            }
            text += ")";
            break;
        }
        default:
            // Every other type is read with GetInt and printed as a plain integer.
            text = std::to_string(p.block->GetInt(p.def->id, t));
            break;
    }
    EndListenerLine();
    // The node and parameter names are echoed as the user typed them, not as stored.
    out_ << w[1] << "." << w[2] << " = " << text << "\n";
}

void ScriptConsole::Call(const Words& w) {
    if (w.size() < 3)
        throw ScriptError("usage: call NODE FUNCTION [ARGUMENT...]");
    Object& object = *ObjectOf(w[1]);
    // Only the interface published under the name "Quillstream" is used. A missing class gets the
    // same error as an object without that interface.
    FPInterface* fp = class_ ? FindPublishedInterface(*class_, object, L"Quillstream") : nullptr;
    if (!fp)
        throw ScriptError("node \"" + w[1] + "\" has no published functions");
    const FPFunctionDef* def = fp->GetDesc()->GetFnDef(Wide(w[2]));
    if (!def)
        throw ScriptError("no function named \"" + w[2] + "\"");
    const size_t given = w.size() - 3;
    // The argument count must match the definition exactly; no argument has a default.
    if (given != def->params.size())
        throw ScriptError(Narrow(def->internalName) + " takes " +
                          std::to_string(def->params.size()) + " argument" +
                          (def->params.size() == 1 ? "" : "s") + ", " + std::to_string(given) +
                          " given");
    FPParams params;
    for (size_t i = 0; i < given; ++i) {
        const std::string& a = w[3 + i];
        FPValue v;
        switch (def->params[i].type) {
            case TYPE_INODE:
                // "undefined" passes a null node, the same word NodeText prints for one.
                v.LoadNode(a == "undefined" ? nullptr : NodeNamed(a));
                break;
            case TYPE_INDEX: {
                // Scripts count from 1.
                const std::int32_t index = ToInt(a);
                // INT32_MIN is refused because subtracting 1 would overflow. Script index 1 is
                // passed as 0.
                if (index == INT32_MIN)
                    throw ScriptError("\"" + a + "\" is not an index");
                v.Load(TYPE_INDEX, index - 1);
                break;
            }
            case TYPE_BOOL:
                v.Load(TYPE_BOOL, ToBool(a));
                break;
            case TYPE_TIMEVALUE:
                v.Load(TYPE_TIMEVALUE, ToTime(a));
                break;
            // Every other parameter type is loaded as a plain integer.
            default:
                v.Load(TYPE_INT, ToInt(a));
                break;
        }
        params.params.append(v);
    }
    FPValue result;
    // Any status other than FPS_OK is reported without further detail.
    if (fp->Invoke(def->id, hostcore::Host::Get().Time(), result, &params) != FPS_OK)
        throw ScriptError("the function could not be called");
    EndListenerLine();
    out_ << "-> ";
    // Booleans print as true or false and nodes as "$NAME" or undefined. Every other result type
    // prints the integer field i.
    switch (def->resultType) {
        case TYPE_BOOL:
            out_ << (result.i ? "true" : "false");
            break;
        case TYPE_INODE:
            out_ << NodeText(result.n);
            break;
        default:
            out_ << result.i;
            break;
    }
    out_ << "\n";
    // Only a false boolean result goes further; ResultWasFalse decides between an error and a
    // note.
    if (def->resultType == TYPE_BOOL && !result.i)
        ResultWasFalse(def->internalName, object);
}

namespace {

// Case-insensitive, and the four-iterator std::equal also requires equal lengths, so "reload"
// matches "Reload" but "Reloads" does not.
bool SameName(const std::wstring& a, const wchar_t* b) {
    return std::equal(a.begin(), a.end(), b, b + std::wcslen(b),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// Why the object plays nothing of the file it names, as far as the file itself tells.
std::string LoadFailureReason(Object& object) {
    // Reads the file name at time 0, whatever the current time is.
    const NamedParam p = FindParam(object, "filename");
    const std::wstring path = p.block->GetStr(p.def->id, 0);
    const std::string name = Narrow(path);
    if (path.empty())
        return "the object names no file";
    // The checks run in order: no name, a file that cannot be opened, a file without a readable
    // HEAD, a too-short name, and otherwise a pointer to `check`.
    const FileSummaryTexts summary = ReadFileSummary(path);
    if (!summary.opened)
        return CannotOpenText(name);
    if (!summary.headRead)
        return name + " is not a cache the plug-in can read: " + Narrow(summary.notes);
    // The length is counted in wide characters, so "a.hmf" (5) is reported with this message.
    if (path.size() < 8)
        return "the plug-in loads no name shorter than 8 characters (\"" + name + "\")";
    return "the plug-in could not load " + name + " (`quillstream check` lists its problems)";
}

}  // namespace

// In strict mode any false boolean result is an error. Otherwise only UpdateFile and Reload print
// a note, and a false result from any other function shows only in its "-> false" line.
void ScriptConsole::ResultWasFalse(const std::wstring& function, Object& object) {
    // A load that loads nothing says why, strict or not.
    const bool load = SameName(function, L"UpdateFile") || SameName(function, L"Reload");
    std::string why = Narrow(function) + " returned false";
    if (load)
        why += ": " + LoadFailureReason(object);
    if (mode_.strict)
        throw ScriptError(why);
    if (load)
        Note(why);
}

// Every name is resolved before anything changes, so an unknown name leaves the selection as it
// was.
void ScriptConsole::Select(const Words& w) {
    hostcore::Host& host = hostcore::Host::Get();
    std::vector<INode*> chosen;
    for (size_t i = 1; i < w.size(); ++i)
        chosen.push_back(NodeNamed(w[i]));
    // Every node not named is deselected; each change is told to the library.
    const std::vector<INode*> nodes = host.GetScene().Nodes();
    for (INode* node : nodes) {
        const bool on = std::find(chosen.begin(), chosen.end(), node) != chosen.end();
        // A node is changed only when its state differs, so the library is told only about real
        // changes.
        if (node->Selected() != (on ? 1 : 0))
            host.SelectNode(*node, on);
    }
}

void ScriptConsole::SceneFile(const Words& w) {
    Expect(w, 2, 2, "save|open|merge PATH");
    hostcore::Scene& scene = hostcore::Host::Get().GetScene();
    const std::wstring path = Wide(w[1]);
    if (w[0] == "open")
        dialogs_.CloseRollouts();  // the scene's objects are replaced
    std::wstring error;
    const bool ok = w[0] == "save"   ? scene.Save(path, error)
                    : w[0] == "open" ? scene.Open(path, error)
                                     : scene.Merge(path, error);
    if (!ok)
        throw ScriptError(Narrow(error));
    // A merge leaves the scene folder alone. Save and open set it to the file's absolute folder,
    // which FindFile then prefers over the script's. If absolute fails, the old folder stays.
    if (w[0] != "merge") {
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(Utf8Path(w[1]), ec);
        if (!ec) {
            const std::u8string folder = full.parent_path().u8string();
            sceneFolder_.assign(folder.begin(), folder.end());
        }
    }
}

std::string ScriptConsole::FindFile(const std::string& name, bool assetFolders) const {
    namespace fs = std::filesystem;
    (void)Wide(name);  // refused here when it is not text
    const fs::path given = Utf8Path(name);
    // An empty or absolute name is returned as given.
    if (name.empty() || given.is_absolute())
        return name;
    std::vector<fs::path> candidates;
    // A relative name is looked for first in the scene folder, else the script folder, else as
    // given relative to the working folder.
    const std::string& base = sceneFolder_.empty() ? scriptFolder_ : sceneFolder_;
    candidates.push_back(base.empty() ? given : Utf8Path(base) / given);
    // Each asset folder is tried with the whole relative path, then with the bare file name. In
    // folder F, "caches/a.hmf" tries F/caches/a.hmf, then F/a.hmf.
    if (assetFolders)
        for (const std::wstring& folder : hostcore::Host::Get().AssetFolders()) {
            const fs::path f = Utf8Path(Narrow(folder));
            candidates.push_back(f / given);
            candidates.push_back(f / given.filename());
        }
    std::error_code ec;
    // Yields the absolute, normalised path, or the name as given when absolute fails. The error
    // code is shared with the is_regular_file checks.
    const auto full = [&](const fs::path& p) {
        const std::u8string text = fs::absolute(p, ec).lexically_normal().u8string();
        return ec ? name : std::string(text.begin(), text.end());
    };
    // The first candidate that is a regular file wins, in the order built above.
    for (const fs::path& c : candidates)
        if (fs::is_regular_file(c, ec))
            return full(c);
    // Found nowhere: named where it was first looked for, never left to the working folder.
    return full(candidates.front());
}

// Statement help needs no plug-in class; the other topics read the class, so they throw without
// one.
void ScriptConsole::Help(const Words& w) {
    EndListenerLine();
    if (w.size() == 1) {
        out_ << StatementsHelp();
        return;
    }
    if (!class_)
        throw ScriptError("the plug-in has no class");
    if (w.size() == 2 && w[1] == "functions")
        out_ << FunctionsHelp(*class_);
    else if (w.size() == 2 && w[1] == "parameters")
        out_ << ParametersHelp(*class_);
    else if (w.size() == 3 && w[1] == "controls")
        out_ << ControlsHelp(*class_, w[2]);
    else
        throw ScriptError("usage: help [functions|parameters|controls ROLLOUT]");
}

// "begin" broadcasts the pre-render notice before the objects are told; "end" tells the objects
// first and broadcasts the post-render notice after, so the two mirror each other.
void ScriptConsole::Render(const Words& w) {
    Expect(w, 2, 2, "render begin|end");
    const bool begin = w[1] == "begin";
    if (!begin && w[1] != "end")
        throw ScriptError("usage: render begin|end");
    hostcore::Host& host = hostcore::Host::Get();
    const TimeValue t = host.Time();
    if (begin)
        BroadcastNotification(NOTIFY_PRE_RENDER);
    const std::vector<INode*> nodes = host.GetScene().Nodes();
    std::vector<Object*> told;  // an object several nodes show is told once
    // Nodes that show no object are skipped.
    for (INode* node : nodes) {
        Object* object = node->GetObjectRef();
        if (object && std::find(told.begin(), told.end(), object) == told.end()) {
            told.push_back(object);
            if (begin)
                object->RenderBegin(t);
            else
                object->RenderEnd(t);
        }
    }
    if (!begin)
        BroadcastNotification(NOTIFY_POST_RENDER);
}

}  // namespace quillstream
