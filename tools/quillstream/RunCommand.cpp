// `quillstream run SCRIPT|- [--keep-going] [--svg DIR] [--png DIR]`: runs a script of console
// statements against the plug-in loaded into the host core (see ScriptConsole.h and the
// README).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Command.h"
#include "embedding/PluginHost.h"
#include "embedding/ScriptConsole.h"
#include "host/core/UserInput.h"
#include "host/core/Host.h"

namespace quillstream {
namespace {

// The parsed command-line values. AddRunCommand fills them and RunScript reads them.
struct RunOptions {
    std::string script;
    ScriptMode mode;
    std::string svgFolder;
    std::string pngFolder;
    std::vector<std::string> assetFolders;
};

// The folder of the script, where its relative file names are found; the working folder for
// standard input.
std::string ScriptFolder(const std::string& script) {
    // Standard input gets an empty folder, as does a path that cannot be made absolute.
    if (script == "-")
        return {};
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(Utf8Path(script), ec);
    if (ec)
        return {};
    // Copies the u8string's bytes into a plain string, keeping them UTF-8.
    const std::u8string folder = full.parent_path().u8string();
    return std::string(folder.begin(), folder.end());
}

int RunScript(const RunOptions& o) {
    const std::string who = "quillstream run";
    // The headless window system draws its windows as SVG; the system's windows are pictured
    // as the pixels the system draws, in PNG.
    const bool pngWindows = hostcore::DialogPictureFormat() == hostcore::PictureFormat::Png;
    if (!o.pngFolder.empty() && !pngWindows) {
        PrintError(who,
                   "--png needs the Windows build with the system's windows; use --svg DIR "
                   "for pictures of the headless windows");
        return kExitUsage;
    }
    if (!o.svgFolder.empty() && pngWindows) {
        PrintError(who,
                   "--svg draws the headless windows, and this build shows the system's; use "
                   "--png DIR for pictures of them");
        return kExitUsage;
    }
    // Only the folder for this build's picture format is used, because a wrong one has already
    // been refused. It is empty when no picture option was given.
    const std::string& pictureFolder = pngWindows ? o.pngFolder : o.svgFolder;
    std::ifstream file;
    std::istream* in = &std::cin;
    if (o.script != "-") {
        const std::filesystem::path path(std::u8string(o.script.begin(), o.script.end()));
        std::error_code ec;
        // A directory is never opened, so it fails with the same message as a missing file. Binary
        // mode reads the script's line endings without translation.
        if (!std::filesystem::is_directory(path, ec))
            file.open(path, std::ios::binary);
        if (!file) {
            PrintError(who, CannotOpenText(o.script));
            return kExitFailure;
        }
        in = &file;
    }
    if (!pictureFolder.empty()) {
        std::error_code ec;
        // Either an error or a path that is still no folder afterwards fails the run, as when the
        // name is taken by a file.
        std::filesystem::create_directories(Utf8Path(pictureFolder), ec);
        if (ec || !std::filesystem::is_directory(Utf8Path(pictureFolder), ec)) {
            PrintError(who, pictureFolder + " is not a folder that can be written to");
            return kExitFailure;
        }
    }
    // The plug-in is declared before the console, so the console is destroyed first. The plug-in's
    // destructor then clears the scene and closes the module as RunScript returns.
    PluginHost plugin;
    std::string error;
    if (!plugin.Load(error)) {
        std::cerr << who << ": " << error << "\n";
        return kExitFailure;
    }
    std::vector<std::wstring> assets;
    for (const std::string& folder : o.assetFolders)
        assets.push_back(WidePath(folder));
    // The host gets the asset folders, as wide paths, before any statement runs, so every relative
    // cache name in the script can be searched there.
    hostcore::Host::Get().SetAssetFolders(std::move(assets));
    // The console works with the loaded plug-in's class and writes results to stdout and errors to
    // stderr.
    ScriptConsole console(plugin.Class(), std::cout, std::cerr);
    console.WritePicturesTo(pictureFolder);
    // Relative cache names in the script fall back to this folder, which is empty for standard
    // input.
    console.SetScriptFolder(ScriptFolder(o.script));
    return console.Run(*in, who, o.mode) ? kExitFailure : kExitOk;
}

}  // namespace

// The options live in a shared_ptr that the callbacks capture, so they outlive this function and
// are filled by parsing before RunScript reads them.
Command AddRunCommand(CLI::App& parent) {
    auto o = std::make_shared<RunOptions>();
    CLI::App* app = parent.add_subcommand(
        "run",
        "Run a script of console statements (objects, parameters, published functions, "
        "rollouts and dialogs)");
    // Marked required, so a command line without a script fails in parsing and RunScript never
    // runs.
    app->add_option("SCRIPT", o->script, "The script file, or - for standard input")->required();
    app->add_flag("--keep-going", o->mode.keepGoing,
                  "Go on after a line that fails (exit 1 at the end)");
    app->add_flag("--strict", o->mode.strict,
                  "A call whose result is false fails its line (a load that loaded nothing, a "
                  "fill of an empty cache)");
    // Each repetition of the option adds one folder to the list.
    app->add_option("--asset-folder", o->assetFolders,
                    "A folder the host searches for a cache file that is not where its name "
                    "says (may be given more than once)")
        ->type_name("DIR");
    app->add_option("--svg", o->svgFolder,
                    "Write every rollout (as it closes) and every dialog (as handed to the user "
                    "and as it closed) the script shows as an SVG picture into DIR, numbered in "
                    "the order shown")
        ->type_name("DIR");
    // The parser accepts both picture options on every build, and RunScript refuses whichever one
    // the build cannot draw.
    app->add_option("--png", o->pngFolder,
                    "Windows build with the system's windows: write every rollout and dialog "
                    "as --svg does, as the window system draws it, as a PNG picture into DIR")
        ->type_name("DIR");
    // Shown after the options in this command's --help, as the statement syntax the console
    // accepts.
    app->footer(
        "Statements, one a line (# starts a comment, double quotes keep blanks in a word,\n"
        "\\\" and \\\\ in quotes are a quote and a backslash):\n"
        "  create NODE | clone NODE NEWNODE | delete NODE\n"
        "  set NODE PARAM VALUE | get NODE PARAM | call NODE FUNCTION [ARG...]\n"
        "  time TICKS|Nf | fps N | select [NODE...] | save|open|merge PATH | render begin|end\n"
        "  answer ok|cancel|yes|no      the next message box\n"
        "  esc N                        ESC during the N-th check from now\n"
        "  rollouts open NODE           the object's rollouts (those open before close)\n"
        "  rollouts close\n"
        "  press ROLLOUT ID             a button, check box or radio button of a rollout\n"
        "  spin ROLLOUT ID VALUE        a spinner\n"
        "  choose ROLLOUT ID LINE       a combo or list line, by its text or number from 1\n"
        "  type ROLLOUT ID TEXT         an edit\n"
        "  show ROLLOUT ID              prints ROLLOUT.ID = \"TEXT\" [disabled] [checked]\n"
        "  dialog [STEP...] press ID|esc  the next modal dialog: STEPs are press ID, spin ID\n"
        "                               VALUE, choose ID LINE, type ID TEXT, show ID\n"
        "  file [select PATH|show ID]... open PATH|cancel   the next open-file dialog\n"
        "                               (file PATH alone opens PATH)\n"
        "  help [functions|parameters|controls ROLLOUT]   the published functions, the\n"
        "                               parameters (types, ranges, defaults), a rollout's "
        "controls\n"
        "A relative cache file name (set NODE filename, file answers) is found in the folder of\n"
        "the scene last opened or saved, else the script's, then in the asset folders.\n"
        "Rollouts are named by their titles: Parameters, Adaptive, Cache, Statistics, About.\n"
        "`quillstream COMMAND --help` describes a command. Exit codes: 0 done, 1 the work "
        "could not be done (the reason on stderr), 2 a wrong command line.");
    // Pairs the subcommand with a callback that runs RunScript on the parsed options and returns
    // its exit code.
    return {app, [o] { return RunScript(*o); }};
}

}  // namespace quillstream
