// `quillstream run SCRIPT|- [--keep-going]`: runs a script of console statements against the
// plug-in loaded into the headless host (see ScriptConsole.h and the README).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "Command.h"
#include "PluginHost.h"
#include "ScriptConsole.h"

namespace quillstream {
namespace {

struct RunOptions {
    std::string script;
    bool keepGoing = false;
};

int RunScript(const RunOptions& o) {
    const std::string who = "quillstream run";
    std::ifstream file;
    std::istream* in = &std::cin;
    if (o.script != "-") {
        const std::filesystem::path path(std::u8string(o.script.begin(), o.script.end()));
        std::error_code ec;
        if (!std::filesystem::is_directory(path, ec))
            file.open(path, std::ios::binary);
        if (!file) {
            PrintError(who, CannotOpenText(o.script));
            return kExitFailure;
        }
        in = &file;
    }
    PluginHost plugin;
    std::string error;
    if (!plugin.Load(error)) {
        std::cerr << who << ": " << error << "\n";
        return kExitFailure;
    }
    ScriptConsole console(plugin, std::cout, std::cerr);
    return console.Run(*in, who, o.keepGoing) ? kExitFailure : kExitOk;
}

}  // namespace

Command AddRunCommand(CLI::App& parent) {
    auto o = std::make_shared<RunOptions>();
    CLI::App* app = parent.add_subcommand(
        "run", "Run a script of console statements (objects, parameters, published functions)");
    app->add_option("SCRIPT", o->script, "The script file, or - for standard input")->required();
    app->add_flag("--keep-going", o->keepGoing,
                  "Go on after a line that fails (exit 1 at the end)");
    return {app, [o] { return RunScript(*o); }};
}

}  // namespace quillstream
