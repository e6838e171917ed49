// quillstream: a headless host for inspecting, making, evaluating and playing ".hmf" mesh caches.
#include <exception>
#include <iostream>
#include <vector>

#include "Command.h"
#include "host/HeadlessHost.h"
#include "host/Platform.h"
#include "host/TextConvert.h"

namespace quillstream {

std::wstring WidePath(const std::string& utf8) {
    std::wstring wide;
    Utf8ToWide(utf8, wide);
    return wide;
}

}  // namespace quillstream

int main(int argc, char** argv) {
    using namespace quillstream;
    // Whatever the library prints to the host's listener reaches the user on stderr.
    headless::HeadlessHost::Get().SetListenerEcho(
        [](const std::wstring& text) { std::cerr << WideToUtf8(text) << std::flush; });
    // Nobody reads the status-line history here; a long load would only grow it.
    headless::HeadlessHost::Get().SetRecordPromptEvents(false);

    CLI::App app{"Inspect, check, make, evaluate and play .hmf mesh cache files.", "quillstream"};
    app.require_subcommand(1, 1);
    // Options are "--name" everywhere: on Windows the parser would also take "/name" as one,
    // and a path starting with a slash for an unknown option. Set before the subcommands copy it.
    app.allow_windows_style_options(false);
    std::vector<Command> commands{AddInfoCommand(app), AddMakeCommand(app), AddCheckCommand(app),
                                  AddEvalCommand(app), AddPlayCommand(app)};
    commands.push_back(AddStatsCommand(app));
    commands.push_back(AddDumpCommand(app));
    commands.push_back(AddRunCommand(app));

    // Options are read as UTF-8 on every system (Windows hands argv over in the ANSI code page).
    std::vector<std::string> args = platform::Utf8Arguments(argc, argv);
    std::vector<char*> utf8Argv;
    for (std::string& a : args)
        utf8Argv.push_back(a.data());
    try {
        app.parse(static_cast<int>(utf8Argv.size()), utf8Argv.data());
    } catch (const CLI::ParseError& e) {
        // --help answers 0; every other parse problem is a usage error.
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    }
    for (const Command& c : commands) {
        if (!c.app->parsed())
            continue;
        try {
            return c.run();
        } catch (const std::exception& e) {
            // Out of memory or a failing file system: a failed operation, not a crash.
            std::cerr << "quillstream: " << e.what() << "\n";
            return kExitFailure;
        }
    }
    return kExitUsage;
}
