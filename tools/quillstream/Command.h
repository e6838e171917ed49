// The subcommands of quillstream. Each one adds itself to the program's option parser and
// returns the function that runs it once the command line has been parsed.
#pragma once

#include <functional>
#include <string>

#include <CLI/CLI.hpp>

namespace quillstream {

enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,  // the work could not be done (a file that cannot be opened or written)
    kExitUsage = 2,    // the command line is wrong
};

struct Command {
    CLI::App* app = nullptr;
    std::function<int()> run;
};

Command AddInfoCommand(CLI::App& parent);
Command AddMakeCommand(CLI::App& parent);
Command AddCheckCommand(CLI::App& parent);
Command AddEvalCommand(CLI::App& parent);
Command AddPlayCommand(CLI::App& parent);
Command AddStatsCommand(CLI::App& parent);
Command AddDumpCommand(CLI::App& parent);
Command AddRunCommand(CLI::App& parent);

// A path argument (UTF-8 on the command line) as the library's wide text.
std::wstring WidePath(const std::string& utf8);

}  // namespace quillstream
