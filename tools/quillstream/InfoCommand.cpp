// `quillstream info FILE [--json]`: the file summary panel's texts, and with --json the same
// facts as values a script can compute with. Exits 1 when the file is not a cache a reader
// accepts, after showing what was found; warns when a sound header stands over samples that
// cannot all be read (a file cut short, or still being written).
#include <iostream>
#include <memory>

#include "Command.h"
#include "cachefile/FileSummary.h"
#include "embedding/InfoSummary.h"
#include "embedding/ReaderReason.h"
#include "host/TextConvert.h"
#include "interchange/InputKind.h"

namespace quillstream {
namespace {

struct InfoOptions {
    std::string file;
    bool json = false;
};

// Where the cache sits on the timeline, which the panel's frame count does not say: "1001 to
// 1048"; empty when unknown.
std::string FrameRangeText(const nlohmann::ordered_json& j) {
    if (j["startFrame"].is_null())
        return {};
    const std::string start = std::to_string(j["startFrame"].get<std::int64_t>());
    if (j["endFrame"].is_null())
        return start + " to Unknown";
    return start + " to " + std::to_string(j["endFrame"].get<std::int64_t>());
}

int RunInfo(const InfoOptions& o) {
    // A folder, a FIFO or a device is not a file to summarise (and a FIFO would not return).
    const bool notAFile = !interchange::NotAFileReason(o.file).empty();
    const FileSummaryTexts s = notAFile ? FileSummaryTexts{} : ReadFileSummary(WidePath(o.file));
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
                  << "Notes: " << WideToUtf8(s.notes) << "\n"
                  << "Frame Range: " << FrameRangeText(SummaryJson(s)) << "\n";
    }
    std::cout << std::flush;
    if (SummaryValid(s)) {
        // The summary reads the header alone: a file cut short (or still being written) shows
        // a sound header over samples that are not all there.
        if (const std::string why = LoadRefusal(o.file, false); !why.empty())
            PrintError("quillstream info", "warning: only the header was read; " + o.file + why);
        return kExitOk;
    }
    PrintError("quillstream info", o.file + SummaryRefusal(s));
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
