// `quillstream info FILE [--json]`: the file summary panel's texts.
#include <filesystem>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "Command.h"
#include "cachefile/FileSummary.h"
#include "host/TextConvert.h"

namespace quillstream {
namespace {

struct InfoOptions {
    std::string file;
    bool json = false;
};

int RunInfo(const InfoOptions& o) {
    std::wstring path = WidePath(o.file);
    std::error_code ec;
    // A folder opens for reading on some systems; it is not a file to summarise.
    bool folder = std::filesystem::is_directory(std::u8string(o.file.begin(), o.file.end()), ec);
    FileSummaryTexts s = folder ? FileSummaryTexts{} : ReadFileSummary(path);
    if (!s.opened) {
        std::cerr << "quillstream: " << o.file << " could not be opened for reading\n";
        return kExitFailure;
    }
    if (o.json) {
        nlohmann::ordered_json j{
            {"frames", WideToUtf8(s.frames)},   {"size", WideToUtf8(s.size)},
            {"version", WideToUtf8(s.version)}, {"meshName", WideToUtf8(s.meshName)},
            {"artist", WideToUtf8(s.artist)},   {"project", WideToUtf8(s.project)},
            {"notes", WideToUtf8(s.notes)}};
        std::cout << j.dump(2) << "\n";
    } else {
        std::cout << "Frames: " << WideToUtf8(s.frames) << "\n"
                  << "Size: " << WideToUtf8(s.size) << "\n"
                  << "Ver: " << WideToUtf8(s.version) << "\n"
                  << "Mesh Name: " << WideToUtf8(s.meshName) << "\n"
                  << "Artist: " << WideToUtf8(s.artist) << "\n"
                  << "Project/Revision: " << WideToUtf8(s.project) << "\n"
                  << "Notes: " << WideToUtf8(s.notes) << "\n";
    }
    return kExitOk;
}

}  // namespace

Command AddInfoCommand(CLI::App& parent) {
    auto o = std::make_shared<InfoOptions>();
    CLI::App* app = parent.add_subcommand(
        "info", "Show the summary of a cache file (frames, size, version, texts)");
    app->add_option("FILE", o->file, "The .hmf file")->required();
    app->add_flag("--json", o->json, "Print one JSON object instead of text lines");
    return {app, [o] { return RunInfo(*o); }};
}

}  // namespace quillstream
