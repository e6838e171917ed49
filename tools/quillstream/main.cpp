// quillstream: a headless host for inspecting and making ".hmf" mesh caches.
#include <iostream>
#include <vector>

#include "Command.h"
#include "host/HeadlessHost.h"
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

    CLI::App app{"Inspect, check and make .hmf mesh cache files.", "quillstream"};
    app.require_subcommand(1, 1);
    std::vector<Command> commands{AddInfoCommand(app), AddMakeCommand(app), AddCheckCommand(app)};

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help answers 0; every other parse problem is a usage error.
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    }
    for (const Command& c : commands)
        if (c.app->parsed()) return c.run();
    return kExitUsage;
}
