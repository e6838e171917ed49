// The script console's statements.
#include "ScriptConsole.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <istream>
#include <ostream>
#include <stdexcept>

#include "PluginHost.h"
#include "Published.h"
#include "host/ClassDesc.h"
#include "host/FunctionPublishing.h"
#include "host/headless/HeadlessDialogs.h"
#include "host/headless/HeadlessHost.h"
#include "host/INode.h"
#include "host/MessageBox.h"
#include "host/Notify.h"
#include "host/Object.h"
#include "host/ParamBlock.h"
#include "host/TextConvert.h"

namespace quillstream {
namespace {

// A node as the scripting language writes it.
std::string NodeText(INode* node) {
    // A null node is written "undefined", the same word Call accepts for a null node argument; any
    // other node is "$" followed by its name, so a node named Box01 prints as "$Box01".
    if (!node)
        return "undefined";
    std::string text(1, '$');
    return text.append(Narrow(node->GetName()));
}

// Both bounds are inclusive and count the verb itself, so "time 12f" has two words and passes
// Expect(w, 2, 2), while "time" alone or "time 1 2" throws the usage text.
void Expect(const std::vector<std::string>& w, size_t least, size_t most, const char* usage) {
    if (w.size() < least || w.size() > most)
        throw ScriptError(std::string("usage: ") + usage);
}

std::int32_t ToInt(const std::string& text) {
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    // Parsing into 64 bits lets "3000000000" parse and then fail the 32-bit range test. Requiring
    // p to reach end refuses trailing text such as "12f" or "1.5". An empty string fails as
    // invalid input, and std::from_chars takes no leading '+', so "+5" is refused too.
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || v < INT32_MIN || v > INT32_MAX)
        throw ScriptError("\"" + text + "\" is not a 32-bit integer");
    return static_cast<std::int32_t>(v);
}

float ToFloat(const std::string& text) {
    try {
        size_t used = 0;
        // std::stof throws when there is no number or it is out of float range; the catch turns
        // both into the same ScriptError. Requiring used to cover the whole text refuses "1.5x".
        const float v = std::stof(text, &used);
        if (used == text.size())
            return v;
    } catch (const std::exception&) {
    }
    throw ScriptError("\"" + text + "\" is not a number");
}

BOOL ToBool(const std::string& text) {
    // Only these six exact lowercase words are accepted; "True" or "yes" throws.
    if (text == "true" || text == "on" || text == "1")
        return TRUE;
    if (text == "false" || text == "off" || text == "0")
        return FALSE;
    throw ScriptError("\"" + text + "\" is not true or false");
}

// A time in ticks, or in frames at the scene rate with an "f" ("12f").
TimeValue ToTime(const std::string& text) {
    // "12f" drops the 'f', reads 12 and multiplies in 64 bits, so at 160 ticks per frame it is
    // 1920 ticks. The product is range-checked before narrowing. Without the suffix the text is
    // taken as ticks ("12" is 12 ticks). A bare "f" fails in ToInt on the empty text.
    if (!text.empty() && text.back() == 'f') {
        const std::int64_t ticks =
            std::int64_t{ToInt(text.substr(0, text.size() - 1))} * GetTicksPerFrame();
        if (ticks < INT32_MIN || ticks > INT32_MAX)
            throw ScriptError("\"" + text + "\" is not a time");
        return static_cast<TimeValue>(ticks);
    }
    return ToInt(text);
}

}  // namespace

// A quote ends an unquoted word with no blank needed, so a"b c" gives "a" and "b c", and "" gives
// an empty word. "#" starts a comment only where a word would begin; inside an unquoted word, as
// in a#b, it stays part of that word.
std::vector<std::string> SplitScriptLine(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // The search starts after the opening quote so that quote is not taken as the closing
            // one. The word is the text between the two quotes, and scanning resumes just past the
            // closing quote.
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos)
                throw ScriptError("a quote is not closed");
            words.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' &&
                   line[end] != '\r' && line[end] != '"')
                ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

ScriptConsole::ScriptConsole(PluginHost& plugin, std::ostream& out, std::ostream& err)
    : plugin_(plugin), out_(out), err_(err), dialogs_(plugin.Class(), out) {}

// Each line is length-checked, split, executed if it has words, and then its dialog answers are
// checked. Any exception is reported with its line number and sets the result to 1. The loop stops
// at the first error unless keepGoing. After the input, open rollouts are closed and answers
// checked once more. Queued dialog answers are then cleared and the echo removed, so nothing
// carries into a later Run.
int ScriptConsole::Run(std::istream& in, const std::string& who, bool keepGoing) {
    headless::HeadlessHost& host = headless::HeadlessHost::Get();
    // What the library prints reaches the user in order with the results.
    host.SetListenerEcho([this](const std::wstring& text) { out_ << Narrow(text) << std::flush; });
    int failed = 0;
    std::string line;
    int number = 1;
    const auto report = [&](const std::exception& e) {
        // out_ is flushed before err_ is written, so when both reach one terminal the error shows
        // after the failing line's output.
        out_ << std::flush;
        err_ << who << ": line " << number << ": " << e.what() << "\n" << std::flush;
        failed = 1;
    };
    for (; std::getline(in, line); ++number) {
        try {
            // The length is checked before splitting, so an overlong line is never tokenized.
            if (line.size() > kMaxLineLength)
                throw ScriptError("the line is longer than " + std::to_string(kMaxLineLength) +
                                  " characters");
            const Words words = SplitScriptLine(line);
            if (!words.empty())
                Execute(words);
            // What a dialog answer of this statement could not do, and its pictures.
            dialogs_.CheckAnswers();
        } catch (const std::exception& e) {
            // A script error, or one the host or the plug-in raised (an index out of range).
            report(e);
            if (!keepGoing)
                break;
        }
    }
    try {
        // The rollouts still open close with the session (their pictures are written).
        dialogs_.CloseRollouts();
        dialogs_.CheckAnswers();
    } catch (const std::exception& e) {
        // When the input runs out, the loop's increment has left number one past the last line
        // read, so the decrement puts a close-time error on the last line.
        --number;
        report(e);
    }
    headless::ClearDialogAnswers();
    host.SetListenerEcho(nullptr);
    return failed;
}

void ScriptConsole::Execute(const Words& w) {
    // Run calls this only with at least one word, so w[0] exists. Each verb either handles its
    // words here or hands them to its own method, and an unmatched verb throws.
    const std::string& verb = w[0];
    headless::HeadlessHost& host = headless::HeadlessHost::Get();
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
        // The rate runs from 1 up to the ticks in a second, so a frame is never shorter than one
        // tick.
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
        // The chained conditional maps each word to its message box ID; 0 marks a word that is
        // none of the four.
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
        // The usage text adds the extra word each verb needs: "spin" gives "spin ROLLOUT ID
        // VALUE", and "press" and "show" add nothing.
        if (w.size() < 3)
            throw ScriptError("usage: " + verb + " ROLLOUT ID" +
                              (verb == "spin"     ? " VALUE"
                               : verb == "choose" ? " LINE"
                               : verb == "type"   ? " TEXT"
                                                  : ""));
        // Dropping the rollout name leaves the verb first, so "spin Main width 3" becomes "spin
        // width 3" for ParseControlStep, while w[1] ("Main") picks the rollout.
        Words step(w);
        step.erase(step.begin() + 1);
        dialogs_.Act(w[1], ParseControlStep(step, 0));
    } else if (verb == "dialog") {
        dialogs_.QueueDialogAnswer(ParseDialogAnswer(w, 1));
    } else if (verb == "file") {
        dialogs_.QueueFileAnswer(ParseFileAnswer(w, 1));
    } else if (verb == "esc") {
        Expect(w, 2, 2, "esc N");
        const int n = ToInt(w[1]);
        // Zero or a negative count is refused, and the count is passed to the host as given.
        if (n < 1)
            throw ScriptError("ESC comes after at least one check");
        host.PressEscAfter(n);
    } else {
        throw ScriptError("unknown statement \"" + verb + "\"");
    }
}

INode* ScriptConsole::NodeNamed(const std::string& name) const {
    // The scene is searched by name on every call, so a node deleted earlier is reported by its
    // name.
    INode* node = headless::HeadlessHost::Get().GetScene().FindNode(Wide(name));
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

void ScriptConsole::AddNode(Animatable* made, const std::string& name) {
    // AddNode takes ownership of made. Anything that is not an Object is deleted before the throw,
    // and a null pointer simply throws. A valid object becomes a new scene node under the given
    // name.
    auto* object = dynamic_cast<Object*>(made);
    if (!object) {
        if (made)
            made->DeleteThis();
        throw ScriptError("the plug-in could not create its object");
    }
    headless::HeadlessHost::Get().GetScene().CreateNode(object, Wide(name));
}

void ScriptConsole::Create(const Words& w) {
    Expect(w, 2, 2, "create NODE");
    // The name clash is checked before the plug-in creates anything, so a clash never leaves an
    // object behind.
    if (headless::HeadlessHost::Get().GetScene().FindNode(Wide(w[1])))
        throw ScriptError("a node named \"" + w[1] + "\" exists already");
    AddNode(static_cast<Animatable*>(plugin_.Class()->Create(FALSE)), w[1]);
}

void ScriptConsole::Clone(const Words& w) {
    Expect(w, 3, 3, "clone NODE NEWNODE");
    // The source is resolved first, so a missing source node is reported before any clash with the
    // new name.
    Object* original = ObjectOf(w[1]);
    if (headless::HeadlessHost::Get().GetScene().FindNode(Wide(w[2])))
        throw ScriptError("a node named \"" + w[2] + "\" exists already");
    // Each clone gets a fresh RemapDir; its result goes through AddNode, which refuses and deletes
    // anything that is not an Object.
    RemapDir remap;
    AddNode(remap.CloneRef(original), w[2]);
}

void ScriptConsole::Delete(const Words& w) {
    Expect(w, 2, 2, "delete NODE");
    INode* node = NodeNamed(w[1]);
    // The panel lets go of an object before it can go.
    if (dialogs_.Edited() && node->GetObjectRef() == dialogs_.Edited())
        dialogs_.CloseRollouts();
    headless::HeadlessHost::Get().GetScene().DeleteNode(node);
}

void ScriptConsole::Rollouts(const Words& w) {
    // "rollouts open" without a node and "rollouts" alone fall through to the usage error. Any
    // other second word gets the "is not open or close" error.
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

// The pointers belong to the object's parameter block and stay valid only while that object
// exists, that is, within one statement.
struct NamedParam {
    IParamBlock2* block;
    const ParamDef* def;
};

NamedParam FindParam(Object& object, const std::string& name) {
    IParamBlock2* block = nullptr;
    // Only the first reference that is an IParamBlock2 is used; any later block is never searched.
    for (int i = 0; i < object.NumRefs() && !block; ++i)
        block = dynamic_cast<IParamBlock2*>(object.GetReference(i));
    if (!block)
        throw ScriptError("the object has no parameters");
    const std::wstring wide = Wide(name);
    const ParamBlockDesc2& desc = block->GetDesc();
    // Names are compared exactly, including case, against each definition's internal name.
    for (int i = 0; i < desc.Count(); ++i)
        if (wide == desc.GetParamDef(i).internalName)
            return {block, &desc.GetParamDef(i)};
    throw ScriptError("no parameter named \"" + name + "\"");
}

}  // namespace

void ScriptConsole::Set(const Words& w) {
    Expect(w, 4, 4, "set NODE PARAMETER VALUE");
    const NamedParam p = FindParam(*ObjectOf(w[1]), w[2]);
    // Values are set at the host's current time, which the "time" statement changes.
    const TimeValue t = headless::HeadlessHost::Get().Time();
    const std::string& v = w[3];
    switch (p.def->type) {
        case TYPE_FLOAT:
            p.block->SetValue(p.def->id, t, ToFloat(v));
            break;
        case TYPE_INT:
            p.block->SetValue(p.def->id, t, ToInt(v));
            break;
        case TYPE_BOOL:
            p.block->SetValue(p.def->id, t, ToBool(v));
            break;
        case TYPE_TIMEVALUE:
            p.block->SetValue(p.def->id, t, ToTime(v));
            break;
        case TYPE_STRING:
            p.block->SetValue(p.def->id, t, Wide(v).c_str());
            break;
        default:
            // Types other than the five above are refused with this message.
            throw ScriptError("\"" + w[2] + "\" is a node table: use AddObject and RemoveObject");
    }
}

void ScriptConsole::Get(const Words& w) {
    Expect(w, 3, 3, "get NODE PARAMETER");
    const NamedParam p = FindParam(*ObjectOf(w[1]), w[2]);
    const TimeValue t = headless::HeadlessHost::Get().Time();
    std::string text;
    switch (p.def->type) {
        case TYPE_FLOAT: {
            // std::to_string writes six decimals, so 1.5 prints as "1.500000".
            text = std::to_string(p.block->GetFloat(p.def->id, t));
            break;
        }
        case TYPE_BOOL:
            text = p.block->GetInt(p.def->id, t) ? "true" : "false";
            break;
        case TYPE_STRING:
            // The string is printed between double quotes as it is stored.
            text.append(1, '"').append(Narrow(p.block->GetStr(p.def->id, t))).append(1, '"');
            break;
        case TYPE_INODE_TAB: {
            // Entries print like the script's array form, e.g. "#($a, $b)", with a null entry
            // shown as "undefined".
            text = "#(";
            for (int i = 0; i < p.block->Count(p.def->id); ++i) {
                text.append(i ? ", " : "").append(NodeText(p.block->GetINode(p.def->id, t, i)));
            }
            text += ")";
            break;
        }
        default:
            // Every other type, integers and times among them, is read and printed as an integer.
            text = std::to_string(p.block->GetInt(p.def->id, t));
            break;
    }
    // A line reads, for example, "Box01.width = 10.000000".
    out_ << w[1] << "." << w[2] << " = " << text << "\n";
}

void ScriptConsole::Call(const Words& w) {
    if (w.size() < 3)
        throw ScriptError("usage: call NODE FUNCTION [ARGUMENT...]");
    Object& object = *ObjectOf(w[1]);
    FPInterface* fp = FindPublishedInterface(*plugin_.Class(), object, L"Quillstream");
    if (!fp)
        throw ScriptError("node \"" + w[1] + "\" has no published functions");
    const FPFunctionDef* def = fp->GetDesc()->GetFnDef(Wide(w[2]));
    if (!def)
        throw ScriptError("no function named \"" + w[2] + "\"");
    // The count of words after the function name must match the declared parameter count exactly;
    // the message pluralizes by that count.
    const size_t given = w.size() - 3;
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
                // "undefined" passes a null node; any other word must name an existing node.
                v.LoadNode(a == "undefined" ? nullptr : NodeNamed(a));
                break;
            case TYPE_INDEX: {
                // Scripts count from 1.
                const std::int32_t index = ToInt(a);
                // INT32_MIN is refused because subtracting one would overflow; "1" becomes index
                // 0.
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
            default:
                // Any other parameter type is loaded as a 32-bit integer.
                v.Load(TYPE_INT, ToInt(a));
                break;
        }
        params.params.append(v);
    }
    FPValue result;
    // The function runs at the host's current time, and any status but FPS_OK becomes a script
    // error.
    if (fp->Invoke(def->id, headless::HeadlessHost::Get().Time(), result, &params) != FPS_OK)
        throw ScriptError("the function could not be called");
    out_ << "-> ";
    // A bool result prints as true or false, a node through NodeText, and anything else as its
    // integer field.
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
}

void ScriptConsole::Select(const Words& w) {
    headless::HeadlessHost& host = headless::HeadlessHost::Get();
    std::vector<INode*> chosen;
    // Every name is resolved before any change, so an unknown name leaves the selection as it was.
    // "select" with no names deselects every node.
    for (size_t i = 1; i < w.size(); ++i)
        chosen.push_back(NodeNamed(w[i]));
    // Every node not named is deselected; each change is told to the library.
    const std::vector<INode*> nodes = host.GetScene().Nodes();
    for (INode* node : nodes) {
        const bool on = std::find(chosen.begin(), chosen.end(), node) != chosen.end();
        // Only nodes whose state actually differs are changed, so no node is told of a change that
        // did not happen.
        if (node->Selected() != (on ? 1 : 0))
            host.SelectNode(*node, on);
    }
}

void ScriptConsole::SceneFile(const Words& w) {
    Expect(w, 2, 2, "save|open|merge PATH");
    headless::Scene& scene = headless::HeadlessHost::Get().GetScene();
    const std::wstring path = Wide(w[1]);
    if (w[0] == "open")
        dialogs_.CloseRollouts();  // the scene's objects are replaced
    std::wstring error;
    // The chained conditional picks the scene call by verb; on failure the scene's error text
    // becomes the script error.
    const bool ok = w[0] == "save"   ? scene.Save(path, error)
                    : w[0] == "open" ? scene.Open(path, error)
                                     : scene.Merge(path, error);
    if (!ok)
        throw ScriptError(Narrow(error));
}

void ScriptConsole::Render(const Words& w) {
    Expect(w, 2, 2, "render begin|end");
    const bool begin = w[1] == "begin";
    if (!begin && w[1] != "end")
        throw ScriptError("usage: render begin|end");
    headless::HeadlessHost& host = headless::HeadlessHost::Get();
    const TimeValue t = host.Time();
    // The pre-render notice goes out before any object begins, and the post-render notice after
    // every object has ended.
    if (begin)
        BroadcastNotification(NOTIFY_PRE_RENDER);
    const std::vector<INode*> nodes = host.GetScene().Nodes();
    std::vector<Object*> told;  // an object several nodes show is told once
    for (INode* node : nodes) {
        Object* object = node->GetObjectRef();
        // The linear search in told is what keeps an object shown by several nodes from being told
        // twice.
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
