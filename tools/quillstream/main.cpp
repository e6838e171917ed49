// quillstream: a headless host for inspecting, making, evaluating and playing ".hmf" mesh caches.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "Command.h"
#include "SessionOptions.h"
#include "Version.h"
#include "host/Platform.h"
#include "host/TextConvert.h"
#include "host/core/Host.h"

namespace quillstream {
namespace {

const char* const kProgram = "quillstream";

// "info, make, check, eval, play".
std::string CommandNames(const std::vector<Command>& commands) {
    std::string names;
    for (const Command& c : commands)
        names += (names.empty() ? "" : ", ") + c.app->get_name();
    return names;
}

// "quillstream" and the command the parser had reached, for the error line.
std::string Who(const CLI::App& app) {
    const auto reached = app.get_subcommands();
    return reached.empty() ? kProgram : std::string(kProgram) + " " + reached.front()->get_name();
}

// `text` with every byte that is not printable ASCII written as \xHH, for an error line.
std::string EscapedText(const std::string& text) {
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else {
            const char* digits = "0123456789ABCDEF";
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 0xF];
        }
    }
    return out;
}

// What `help [COMMAND]` prints.
int RunHelp(const CLI::App& app, const std::string& topic, const std::vector<Command>& commands) {
    // The formatter itself: App::help would describe the `help` command, which was parsed.
    if (topic.empty()) {
        std::cout << app.get_formatter()->make_help(&app, kProgram, CLI::AppFormatMode::Normal);
        return kExitOk;
    }
    for (const Command& c : commands)
        if (c.app->get_name() == topic) {
            std::cout << c.app->help(kProgram);
            return kExitOk;
        }
    PrintError(std::string(kProgram) + " help",
               "unknown command \"" + topic + "\"; the commands are " + CommandNames(commands));
    return kExitUsage;
}

}  // namespace
}  // namespace quillstream

int main(int argc, char** argv) {
    using namespace quillstream;
    // Whatever the library prints to the host's listener reaches the user on stderr.
    hostcore::Host::Get().SetListenerEcho(
        [](const std::wstring& text) { std::cerr << WideToUtf8(text) << std::flush; });
    // Nobody reads the status-line history here; a long load would only grow it.
    hostcore::Host::Get().SetRecordPromptEvents(false);
    // The module the options' ranges were read from, when they were, goes after the command.
    const OptionsModule optionsModule;

    CLI::App app{"Inspect, check, make, evaluate and play .hmf mesh cache files.", kProgram};
    app.require_subcommand(0, 1);
    // Options are "--name" everywhere: on Windows the parser would also take "/name" as one,
    // and a path starting with a slash for an unknown option. Set before the subcommands copy it.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", VersionText,
                         "Show the version of the program and of the plug-in module it loads");
    app.footer(
        "`quillstream COMMAND --help` describes a command. Exit codes: 0 done, 1 the work "
        "could not be done (the reason on stderr), 2 a wrong command line.");
    std::vector<Command> commands{AddInfoCommand(app), AddMakeCommand(app), AddCheckCommand(app),
                                  AddEvalCommand(app), AddPlayCommand(app)};
    commands.push_back(AddStatsCommand(app));
    commands.push_back(AddDumpCommand(app));
    commands.push_back(AddRunCommand(app));
    commands.push_back(AddViewCommand(app));
    commands.push_back(AddExportCommand(app));
    commands.push_back(AddConvertCommand(app));
    std::string helpTopic;
    CLI::App* help = app.add_subcommand("help", "List the commands, or describe one: help COMMAND");
    help->add_option("COMMAND", helpTopic, "The command to describe");

    // The parser would take a word that names no command for a stray argument.
    const auto named = [&app](const std::string& word) {
        for (const CLI::App* sub : app.get_subcommands({}))
            if (sub->get_name() == word)
                return true;
        return false;
    };
    // Options are read as UTF-8 on every system (Windows hands argv over in the ANSI code page).
    std::vector<std::string> args = platform::Utf8Arguments(argc, argv);
    const std::string knownCommands = CommandNames(commands);
    // Every path and text reaches the library as wide text: bytes that are not UTF-8 would
    // name another file than the one given, so they are refused.
    for (size_t i = 1; i < args.size(); ++i) {
        std::wstring ignored;
        if (!Utf8ToWide(args[i], ignored)) {
            const bool command = i > 1 && named(args[1]);
            PrintError(command ? std::string(kProgram) + " " + args[1] : kProgram,
                       "\"" + EscapedText(args[i]) +
                           "\" is not UTF-8 text; paths and texts are taken as UTF-8 only");
            return kExitUsage;
        }
    }
    if (args.size() > 1 && !args[1].empty() && args[1][0] != '-' && !named(args[1])) {
        PrintError(kProgram, "unknown command \"" + args[1] + "\"; the commands are " +
                                 knownCommands + " (quillstream help describes them)");
        return kExitUsage;
    }
    std::vector<char*> utf8Argv;
    for (std::string& a : args)
        utf8Argv.push_back(a.data());
    try {
        app.parse(static_cast<int>(utf8Argv.size()), utf8Argv.data());
    } catch (const CLI::Success& e) {
        // --help and --version.
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    } catch (const CLI::ParseError& e) {
        PrintError(Who(app), std::string(e.what()) + " (see " + Who(app) + " --help)");
        return kExitUsage;
    }
    if (help->parsed())
        return RunHelp(app, helpTopic, commands);
    for (const Command& c : commands) {
        if (!c.app->parsed())
            continue;
        const std::string who = std::string(kProgram) + " " + c.app->get_name();
        try {
            return c.run();
        } catch (const std::bad_alloc&) {
            PrintError(who, "out of memory");
        } catch (const std::exception& e) {
            // A failing file system or a library error: a failed operation, not a crash.
            PrintError(who, e.what());
        }
        return kExitFailure;
    }
    PrintError(kProgram, "a command is required; the commands are " + knownCommands +
                             " (quillstream help describes them)");
    return kExitUsage;
}
