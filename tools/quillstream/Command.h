// The subcommands of quillstream and what they share. Each command adds itself to the
// program's option parser and returns the function that runs it once the command line has been
// parsed. The conventions every command keeps: errors are one line on stderr, "quillstream
// <command>: <message>", with the system's reason when a file could not be opened or written;
// number options show their real type and range in the help and refuse what is not a finite
// number in it; exit codes are those below.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "embedding/FileTexts.h"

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
Command AddViewCommand(CLI::App& parent);
Command AddExportCommand(CLI::App& parent);
Command AddConvertCommand(CLI::App& parent);

// A byte count for people: "812 bytes", "8.0 KB", "619.1 MB", "1.2 GB", "50.0 TB".
std::string ByteCountText(std::uint64_t bytes);

// A whole-number option taking a value from `min` to `max`, shown as "INT in [min - max]".
CLI::Option* IntRange(CLI::Option* option, std::int64_t min, std::int64_t max);
// A whole-number option of any value its type holds, shown as "INT".
CLI::Option* Whole(CLI::Option* option);
// A number option taking a finite value from `min` to `max`, shown as "FLOAT in [min - max]".
// Without the check, "nan" would pass any range comparison and "inf" would be clamped.
CLI::Option* FloatRange(CLI::Option* option, double min, double max);
// A number option whose range is known only once it is needed (for the help, or to check a
// value): `bounds` gives it, or nothing when it cannot be known, and the option then takes any
// whole or finite number. Shown as IntRange or FloatRange show theirs.
CLI::Option* LateRange(CLI::Option* option, bool whole,
                       std::function<std::optional<std::pair<double, double>>()> bounds);
// An option taking one of `names`, stored as its value; shown as "name1|name2|...".
CLI::Option* Choice(CLI::Option* option, std::vector<std::pair<std::string, int>> names);

}  // namespace quillstream
