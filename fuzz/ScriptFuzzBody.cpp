// Generating and running hostile console scripts.
#include "ScriptFuzzBody.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
// Windows spells the call _getpid, and this macro lets Folder use one name on both platforms.
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <fmt/format.h>

#include "cachewriter/CacheWriter.h"
#include "cachewriter/WaveGenerator.h"
#include "cachewriter/WideFile.h"
#include "embedding/ScriptConsole.h"
#include "host/Dialog.h"
#include "host/FunctionPublishing.h"
#include "host/ModuleResources.h"
#include "host/core/UserInput.h"
#include "host/core/Host.h"
#include "host/ParamBlockDesc.h"
#include "host/TextConvert.h"
#include "plugin/Module.h"
#include "plugin/ZirudadaVozaraClassDesc.h"
#include "registry/CacheRegistry.h"
#include "ui/MissingFilesDialog.h"

namespace {

// Reads choices from the input; past its end every choice is 0.
class Choices {
public:
    // The Choices keeps the pointer and does not copy the bytes, so the input must outlive it.
    Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool More() const { return pos_ < size_; }
    // Never reads past size_: once the input is spent, every choice and every Pick gives 0.
    unsigned Byte() { return pos_ < size_ ? data_[pos_++] : 0u; }
    // Pick(0) gives 0 without using a byte; otherwise the byte is taken modulo n, e.g. byte 200
    // with n = 22 gives 200 - 198 = 2.
    unsigned Pick(unsigned n) { return n ? Byte() % n : 0; }
    template <class T>
    const T& From(const std::vector<T>& options) {
        // The options must not be empty, since Pick(0) gives 0 and index 0 would then be read.
        return options[Pick(static_cast<unsigned>(options.size()))];
    }
    // Up to `most` raw bytes of the input.
    std::string Raw(std::size_t most) {
        // The length is Pick(most + 1), 0 through most, capped by size_ - pos_; e.g. most 24 and
        // byte 30 gives 30 % 25 = 5.
        const std::size_t n =
            std::min<std::size_t>(Pick(static_cast<unsigned>(most) + 1), size_ - pos_);
        // The bytes are taken as they are, so a raw piece may hold quotes, newlines or bytes that
        // are not UTF-8.
        std::string text(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    // Only grows; Byte and Raw are the only places that advance it.
    std::size_t pos_ = 0;
};

// A folder of the process's own with a small cache, a two-file set, a file that is no cache;
// scenes and pictures the scripts write go there too.
const std::string& Folder() {
    // The static is initialised once per process, so the cache files are written for the first
    // input only and reused by every later one.
    static const std::string folder = [] {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / fmt::format("qs-script-fuzz-{}", getpid());
        // Also creates the folder itself, since pictures lies inside it.
        std::filesystem::create_directories(dir / "pictures");
        cachewriter::WaveOptions small;
        small.grid = 3;
        small.frames = 5;
        cachewriter::WriteCacheFile(cachewriter::MakeWaveCache(small), (dir / "a.hmf").wstring());
        // The options carry over from a.hmf (grid 3), now as a multi-file set of 2 frames and 2
        // steps.
        small.multiFile = true;
        small.frames = 2;
        small.steps = 2;
        cachewriter::WriteCacheFile(cachewriter::MakeWaveCache(small), (dir / "set.hmf").wstring());
        // This short file of text, named like a cache, is what scripts get when they open bad.hmf.
        const std::string junk = "HALVERSTOKE_MESH but not much else";
        cachewriter::WriteBytesToFile((dir / "bad.hmf").wstring(),
                                      std::vector<std::uint8_t>(junk.begin(), junk.end()));
        return dir.string();
    }();
    return folder;
}

// The words with a blank between each two.
std::string Line(std::initializer_list<std::string> words) {
    // An empty first word adds no blank: Line({"", "a"}) gives "a", but Line({"a", "", "b"}) gives
    // "a  b".
    std::string line;
    for (const std::string& w : words)
        line.append(line.empty() ? "" : " ").append(w);
    return line;
}

// Escapes only quotes and backslashes, so a"b becomes "a\"b" and every other byte passes through
// unchanged.
std::string Quoted(const std::string& word) {
    std::string q = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "\"";
}

// Node names that are long, non-ASCII or not valid UTF-8, empty, quoted or path-like.
const std::vector<std::string> kNodes = {
    "A", "B",    "C",     "Box 01", std::string(300, 'n'), "caf\xC3\xA9", "bad\xFF", "$",
    "",  "a\"b", "../up", "A/B"};
// Values at the int edges (2147483647 and -2147483648) and past float range (1e39), suffixed
// numbers, words, files in Folder and files that are missing, and overlong or non-UTF-8 text.
const std::vector<std::string> kValues = {"0",
                                          "1",
                                          "-1",
                                          "2",
                                          "3",
                                          "9",
                                          "100",
                                          "5000",
                                          "0.5",
                                          "-0.001",
                                          "1e38",
                                          "1e39",
                                          "nan",
                                          "-inf",
                                          "2147483647",
                                          "-2147483648",
                                          "99999999999",
                                          "12f",
                                          "-3f",
                                          "2147483647f",
                                          "true",
                                          "off",
                                          "a.hmf",
                                          "set0000.hmf",
                                          "set0001.hmf",
                                          "bad.hmf",
                                          "gone.hmf",
                                          "x.hmf",
                                          "",
                                          "undefined",
                                          "\xFF\xFE",
                                          std::string(600, 'v'),
                                          "C:\\shots\\a.hmf",
                                          "/dev/null",
                                          "."};
// Control compares these with rollout titles byte for byte, so a difference in case does not
// match.
const std::vector<std::string> kRollouts = {"Parameters", "Adaptive", "Cache", "Statistics",
                                            "About",      "cache",    "Nope"};
// Scenes are opened and merged from any of these, and saved only to the second list: a save
// over the caches would change what later inputs read.
const std::vector<std::string> kScenes = {"s1.scene", "s2.scene",      "bad.hmf",
                                          "a.hmf",    "missing.scene", ""};
// Folder never creates "none", and "" makes the path the folder itself.
const std::vector<std::string> kSavedScenes = {"s1.scene", "s2.scene", "none/s3.scene", ""};
// Fallback control ids, among them 0, -1 and 65535.
const std::vector<int> kDialogControls = {1,    2,    3113, 3114, 3116, 3117, 3118, 3119, 3120,
                                          3121, 3122, 1001, 1002, 1003, 0,    -1,   65535};

std::string Node(Choices& c) {
    return Quoted(c.From(kNodes));
}

std::string Value(Choices& c) {
    // Seven in eight values come from kValues; the rest are up to 24 raw bytes. Either way the
    // value is quoted.
    return c.Pick(8) ? Quoted(c.From(kValues)) : Quoted(c.Raw(24));
}

std::string Parameter(Choices& c) {
    // The names come from the first parameter block of the published descriptor; one in sixteen
    // picks is a name that is not in it.
    const ParamBlockDesc2& desc = *GetZirudadaVozaraDesc()->GetParamBlockDesc(0);
    if (c.Pick(16) == 0)
        return "noSuchParameter";
    return WideToUtf8(desc.GetParamDef(static_cast<int>(c.Pick(desc.Count()))).internalName);
}

// The node is chosen before the function, so its bytes come first in the input.
std::string Call(Choices& c) {
    std::string line = Line({"call", Node(c)});
    std::vector<std::wstring> names;
    ClassDesc2* cd = GetZirudadaVozaraDesc();
    // Builds the list of function names again on each call, from every interface that is an
    // FPInterfaceDesc.
    for (int i = 0; i < cd->NumInterfaces(); ++i)
        if (auto* desc = dynamic_cast<FPInterfaceDesc*>(cd->GetInterfaceAt(i)))
            for (const FPFunctionDef& f : desc->Functions())
                names.push_back(f.internalName);
    // The call names no function when none is published, or in one pick of sixteen.
    if (names.empty() || c.Pick(16) == 0)
        return Line({line, "NoSuchFunction"});
    const std::wstring& name = names[c.Pick(static_cast<unsigned>(names.size()))];
    line = Line({line, WideToUtf8(name)});
    // Each call gets 0 to 3 arguments, and each one is a node or a value.
    for (unsigned n = c.Pick(4); n > 0; --n)
        line = Line({line, c.Pick(2) ? Node(c) : Value(c)});
    return line;
}

// A control of the rollout's dialog template, or any id.
int Control(Choices& c, const std::string& rollout) {
    // Every rollout whose title matches is visited in turn. Each match with controls has a 7 in 8
    // chance of giving one of its template's ids; if none does, the id comes from kDialogControls.
    const ParamBlockDesc2& desc = *GetZirudadaVozaraDesc()->GetParamBlockDesc(0);
    for (const RolloutDef& r : desc.Rollouts()) {
        if (WideToUtf8(r.title) != rollout)
            continue;
        const DialogTemplate* t =
            FindDialogResource(GetZirudadaVozaraDesc()->HInstance(), r.dialogTemplate);
        if (t && t->controlCount && c.Pick(8))
            return t->controls[c.Pick(static_cast<unsigned>(t->controlCount))].id;
    }
    return c.From(kDialogControls);
}

std::string Step(Choices& c, const std::string& rollout) {
    // The control is chosen before the verb, so its bytes come first.
    const std::string id = std::to_string(Control(c, rollout));
    switch (c.Pick(5)) {
        case 0:
            return Line({"press", id});
        case 1:
            // Unlike choose and type, spin takes its value from the list unquoted.
            return Line({"spin", id, c.From(kValues)});
        case 2:
            return Line({"choose", id, Value(c)});
        case 3:
            return Line({"type", id, Value(c)});
        default:
            return Line({"show", id});
    }
}

std::string Statement(Choices& c) {
    // There are 22 kinds of statement, with 21 left to default. Create, set, call and rollout
    // steps each own two cases, which makes them twice as likely as the others.
    switch (c.Pick(22)) {
        case 0:
        case 1:
            return Line({"create", Node(c)});
        case 2:
            return Line({"clone", Node(c), Node(c)});
        case 3:
            return Line({"delete", Node(c)});
        case 4:
        case 5:
            return Line({"set", Node(c), Parameter(c), Value(c)});
        case 6:
            return Line({"get", Node(c), Parameter(c)});
        case 7:
        case 8:
            return Call(c);
        case 9:
            // The value goes in unquoted.
            return Line({c.Pick(2) ? "time" : "fps", c.From(kValues)});
        case 10: {
            std::string line = "select";
            // A select names 0 to 2 nodes.
            for (unsigned n = c.Pick(3); n > 0; --n)
                line = Line({line, Node(c)});
            return line;
        }
        case 11: {
            const char* verbs[] = {"save", "open", "merge"};
            const char* verb = verbs[c.Pick(3)];
            // verb == verbs[0] compares pointers into the same array, so it is true only for
            // "save", and saves then go to kSavedScenes alone.
            const std::string& scene = c.From(verb == verbs[0] ? kSavedScenes : kScenes);
            // For example: save "<folder>/s1.scene".
            return Line({verb, Quoted(Folder() + "/" + scene)});
        }
        case 12:
            return c.Pick(2) ? "render begin" : "render end";
        case 13: {
            const char* answers[] = {"ok", "cancel", "yes", "no", "maybe"};
            return std::string("answer ") + answers[c.Pick(5)];
        }
        case 14:
            // The count runs from 0 to 5.
            return Line({"esc", std::to_string(c.Pick(6))});
        case 15:
            // Two in three open the rollouts for a node; the rest close them.
            return c.Pick(3) ? Line({"rollouts open", Node(c)}) : "rollouts close";
        case 16:
        case 17: {
            const std::string rollout = c.From(kRollouts);
            const std::string step = Step(c, rollout);
            const size_t blank = step.find(' ');
            // The rollout is put after the verb: step "press 3113" with rollout "Cache" gives
            // blank = 5, "press" and "Cache 3113", which joins as "press Cache 3113".
            return Line({step.substr(0, blank), rollout + step.substr(blank)});
        }
        case 18: {
            std::string line = "dialog";
            for (unsigned n = c.Pick(4); n > 0; --n)
                line = Line({line, Step(c, "")});
            // Three in four dialogs end with a press on a listed id; the rest end with esc.
            return c.Pick(4) ? Line({line, "press", std::to_string(c.From(kDialogControls))})
                             : Line({line, "esc"});
        }
        case 19: {
            // One in three file lines carry only a value; the rest hold 0 to 2 select or show
            // steps, then open or cancel.
            if (c.Pick(3) == 0)
                return Line({"file", Value(c)});
            std::string line = "file";
            for (unsigned n = c.Pick(3); n > 0; --n)
                line = c.Pick(2) ? Line({line, "select", Value(c)})
                                 : Line({line, "show", std::to_string(c.Pick(4000))});
            return c.Pick(3) ? Line({line, "open", Value(c)}) : Line({line, "cancel"});
        }
        case 20: {
            const char* topics[] = {
                "", " functions", " parameters", " controls Cache", " controls Nope", " frob"};
            // The topics carry their own leading blank, so "" gives the bare "help".
            return std::string("help") + topics[c.Pick(6)];
        }
        default:
            // The bytes themselves, now and then far longer than a line may be.
            return c.Pick(32) ? c.Raw(80) : std::string(4096 + c.Pick(3), 'x');
    }
}

}  // namespace

std::string GenerateScript(const std::uint8_t* data, std::size_t size) {
    Choices c(data, size);
    // Skipped here so that statements start at byte 1; FuzzScriptBytes reads this byte as the
    // options.
    c.Byte();  // the run's options, read by FuzzScriptBytes
    std::string script;
    // More is checked only before a statement, so the last one may run past the input on zero
    // choices. There are at most 64 lines, and empty input gives an empty script.
    for (int lines = 0; c.More() && lines < 64; ++lines)
        script.append(Statement(c)).append("\n");
    return script;
}

void FuzzScriptBytes(const std::uint8_t* data, std::size_t size) {
    // What the module's initialisation does, once: the plug-in is linked in, its dialog
    // resources with it, so the program's instance handle is the module's.
    static const bool initialised = [] {
        SetModuleInstance(platform::ProgramInstance());
        StartModule();
        return true;
    }();
    (void)initialised;
    // Called before the script runs, so the caches exist before any statement names them.
    const std::string& folder = Folder();
    hostcore::Host& host = hostcore::Host::Get();
    hostcore::Scene& scene = host.GetScene();
    scene.RegisterClass(GetZirudadaVozaraDesc());
    // The first byte's bits: 4 turns on quiet mode, 1 writes pictures and 2 makes the run strict.
    // For example, 0x05 means quiet with pictures and not strict; empty input gives 0.
    const unsigned options = size ? data[0] : 0;
    host.SetQuietMode(options & 4);

    const std::string text = GenerateScript(data, size);
    // Set when a finding is looked into: the script the bytes stand for.
    if (std::getenv("QS_SCRIPT_FUZZ_PRINT"))
        std::fprintf(stderr, "%s", text.c_str());
    std::istringstream script(text);
    // Nothing reads out or err: the run is judged only by what happens while it runs.
    std::ostringstream out, err;
    {
        quillstream::ScriptConsole console(GetZirudadaVozaraDesc(), out, err);
        console.SetScriptFolder(folder);
        if (options & 1)
            console.WritePicturesTo(folder + "/pictures");
        quillstream::ScriptMode mode;
        mode.keepGoing = true;
        mode.strict = (options & 2) != 0;
        console.Run(script, "fuzz", mode);
    }
    // Resets the host so the next input starts from the state Reset leaves, not from this
    // script's.
    host.Reset();
}
