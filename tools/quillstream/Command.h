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
#include <string>
#include <utility>
#include <vector>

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
Command AddViewCommand(CLI::App& parent);
Command AddExportCommand(CLI::App& parent);
Command AddConvertCommand(CLI::App& parent);

// A path argument (UTF-8 on the command line) as the library's wide text; throws
// std::invalid_argument for bytes that are not UTF-8.
std::wstring WidePath(const std::string& utf8);

// A UTF-8 command-line path as a file-system path, whatever the process locale.
std::filesystem::path Utf8Path(const std::string& utf8);

// The error line "<who>: <message>" on stderr; `who` is "quillstream <command>".
void PrintError(const std::string& who, const std::string& message);
// The system's text for an errno value ("No such file or directory").
std::string SystemReason(int error);
// "<path> could not be opened for reading: <reason>", the reason found by opening it again.
std::string CannotOpenText(const std::string& path);
// The files a command reads from the cache `path`: the file, and when it is a file of a
// multi-file set every frame file of the set beside it.
std::vector<std::string> CacheInputFiles(const std::string& path);
// When the output `out` is one of `inputs` (the same file by identity, whatever the spelling or
// link that names it): the usage error "<out> is <input>, an input of this command; ...".
// Empty otherwise, and when `out` does not exist yet.
std::string OutputOverInput(const std::string& out, const std::vector<std::string>& inputs);

// A byte count for people: "812 bytes", "8.0 KB", "619.1 MB", "1.2 GB", "50.0 TB".
std::string ByteCountText(std::uint64_t bytes);

// A whole-number option taking a value from `min` to `max`, shown as "INT in [min - max]".
CLI::Option* IntRange(CLI::Option* option, std::int64_t min, std::int64_t max);
// A whole-number option of any value its type holds, shown as "INT".
CLI::Option* Whole(CLI::Option* option);
// A number option taking a finite value from `min` to `max`, shown as "FLOAT in [min - max]".
// Without the check, "nan" would pass any range comparison and "inf" would be clamped.
CLI::Option* FloatRange(CLI::Option* option, double min, double max);
// An option taking one of `names`, stored as its value; shown as "name1|name2|...".
CLI::Option* Choice(CLI::Option* option, std::vector<std::pair<std::string, int>> names);

}  // namespace quillstream
