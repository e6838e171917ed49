// `quillstream info FILE [--json]`: the file summary panel's texts, and with --json the same
// facts as values a script can compute with. Exits 1 when the file is not a cache a reader
// accepts, after showing what was found.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "Command.h"
#include "ReaderReason.h"
#include "cachefile/FileSummary.h"
#include "host/TextConvert.h"

namespace quillstream {
namespace {

struct InfoOptions {
    std::string file;
    bool json = false;
};

// A file readers accept: the right magic, a version they read, and a HEAD chunk first.
bool Valid(const FileSummaryTexts& s) {
    return s.magicMatched && s.versionAccepted && s.headRead;
}

nlohmann::ordered_json SummaryJson(const FileSummaryTexts& s) {
    nlohmann::ordered_json j{
        {"frames", WideToUtf8(s.frames)},   {"size", WideToUtf8(s.size)},
        {"version", WideToUtf8(s.version)}, {"meshName", WideToUtf8(s.meshName)},
        {"artist", WideToUtf8(s.artist)},   {"project", WideToUtf8(s.project)},
        {"notes", WideToUtf8(s.notes)}};
    // Unknown values are null: a file that is not a cache has no versions, one whose version is
    // refused is not read past its header.
    const nlohmann::ordered_json none;
    j["valid"] = Valid(s);
    j["formatVersion"] = s.magicMatched ? nlohmann::ordered_json(s.formatVersion) : none;
    j["readerVersion"] = s.magicMatched ? nlohmann::ordered_json(s.readerVersion) : none;
    const bool head = s.headRead && s.versionAccepted;
    const hmf::HeadBody& h = s.head;
    j["multiFile"] = head ? nlohmann::ordered_json((h.flags & hmf::kFlagMultiFile) != 0) : none;
    j["startFrame"] = head ? nlohmann::ordered_json(h.startFrame) : none;
    // The last cached frame whatever the version: files before version 6 store the frame after.
    const bool endWritten = head && h.endFrame != hmf::kEndFrameNeverWritten;
    const std::int64_t last =
        std::int64_t{h.endFrame} - (s.formatVersion < hmf::kInclusiveEndVersion ? 1 : 0);
    j["endFrame"] = endWritten ? nlohmann::ordered_json(last) : none;
    j["fps"] = head ? nlohmann::ordered_json(h.fps) : none;
    j["steps"] = head ? nlohmann::ordered_json(h.steps) : none;
    // The samples the HEAD's range holds, counted as a reader counts them (steps clamped).
    const std::int64_t steps = std::clamp<int>(h.steps, hmf::kMinSteps, hmf::kMaxSteps);
    j["samples"] =
        endWritten ? nlohmann::ordered_json((std::llabs(last - h.startFrame) + 1) * steps) : none;
    j["bytes"] = s.bytes;
    return j;
}

int RunInfo(const InfoOptions& o) {
    std::error_code ec;
    // A folder opens for reading on some systems; it is not a file to summarise.
    const bool folder =
        std::filesystem::is_directory(std::u8string(o.file.begin(), o.file.end()), ec);
    const FileSummaryTexts s = folder ? FileSummaryTexts{} : ReadFileSummary(WidePath(o.file));
    if (!s.opened) {
        PrintError("quillstream info", CannotOpenText(o.file));
        return kExitFailure;
    }
    if (o.json) {
        std::cout << SummaryJson(s).dump(2) << "\n";
    } else {
        std::cout << "Frames: " << WideToUtf8(s.frames) << "\n"
                  << "Size: " << WideToUtf8(s.size) << "\n"
                  << "Ver: " << WideToUtf8(s.version) << "\n"
                  << "Mesh Name: " << WideToUtf8(s.meshName) << "\n"
                  << "Artist: " << WideToUtf8(s.artist) << "\n"
                  << "Project/Revision: " << WideToUtf8(s.project) << "\n"
                  << "Notes: " << WideToUtf8(s.notes) << "\n";
    }
    if (Valid(s))
        return kExitOk;
    std::cout << std::flush;
    const std::string why = SummaryRefusal(s);
    PrintError("quillstream info", o.file + why);
    return kExitFailure;
}

}  // namespace

Command AddInfoCommand(CLI::App& parent) {
    auto o = std::make_shared<InfoOptions>();
    CLI::App* app = parent.add_subcommand(
        "info",
        "Show the summary of a cache file (frames, size, version, texts); exits 1 when it is "
        "not a cache readers accept");
    app->add_option("FILE", o->file, "The .hmf file")->required();
    app->add_flag("--json", o->json,
                  "Print one JSON object: the seven texts, then valid, formatVersion, "
                  "readerVersion, multiFile, startFrame, endFrame (the last frame), fps, steps, "
                  "samples and bytes (null when unknown)");
    return {app, [o] { return RunInfo(*o); }};
}

}  // namespace quillstream
