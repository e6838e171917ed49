// `quillstream convert TOPOLOGY.obj POINTS.pc2|POINTS.mdd -o OUT.hmf` and `quillstream convert
// SEQUENCE_####.obj -o OUT.hmf`: a shot handed over by another tool as a cache, written sample
// by sample under a temporary name and renamed when complete.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Command.h"
#include "InfoTextOptions.h"
#include "ProgressBar.h"
#include "cachefile/Format.h"
#include "host/OutputFile.h"
#include "host/Platform.h"
#include "host/TextConvert.h"
#include "interchange/ShotConverter.h"

namespace quillstream {
namespace {

// This is the prefix of every error and warning line this command prints.
const char* const kWho = "quillstream convert";

struct ConvertOptions {
    std::string input;
    std::string points;  // empty for a sequence
    std::string out;
    // The optional settings are left empty when not given, and the converter then derives them
    // from the inputs as the option help describes.
    std::optional<int> fps;
    std::optional<std::int32_t> start;
    std::optional<int> steps;
    cachewriter::InfoTexts info;
};

// The file name without its folder, extension and frame-number run: the default mesh name.
std::string DefaultMeshName(const std::string& path) {
    const std::u8string stem =
        std::filesystem::path(std::u8string(path.begin(), path.end())).stem().u8string();
    std::string name(stem.begin(), stem.end());
    // For example, "shots/run_####.obj" gives the stem "run_####", which becomes "run_" and then
    // "run". Only the first run of '#' is removed. When the '#' run ends the name,
    // find_first_not_of returns npos and erase clamps to the end.
    const size_t hash = name.find('#');
    if (hash != std::string::npos)
        name.erase(hash, name.find_first_not_of('#', hash) - hash);
    while (!name.empty() && (name.back() == '_' || name.back() == '.' || name.back() == '-'))
        name.pop_back();
    // A default of kInfoShortTextSize bytes or more is given up, and the name is left empty.
    return name.size() < hmf::kInfoShortTextSize ? name : std::string();
}

std::string TimingText(const interchange::CacheTiming& t) {
    // For example: "48 samples, frames 1 to 24 (start: …), 24 fps (…), 2 samples a frame (…)",
    // where each source text comes from the timing.
    return fmt::format("{} {}, frames {} to {} (start: {}), {} fps ({}), {} {} a frame ({})",
                       t.samples, t.samples == 1 ? "sample" : "samples", t.startFrame, t.EndFrame(),
                       t.startFrom, t.fps, t.fpsFrom, t.steps, t.steps == 1 ? "sample" : "samples",
                       t.stepsFrom);
}

int RunConvert(const ConvertOptions& o) {
    // A single input must be a #### pattern. Anything else is a command-line mistake, hence
    // kExitUsage.
    if (o.points.empty() && !interchange::IsSequencePattern(o.input)) {
        PrintError(kWho, o.input +
                             ": one input is an OBJ sequence named with #### for the frame "
                             "number; an OBJ with a point cache is two inputs");
        return kExitUsage;
    }
    cachewriter::InfoTexts info = o.info;
    // A mesh name given on the command line wins; only an empty one gets the default. The length
    // check comes after, so the default is checked too.
    if (info.meshName.empty())
        info.meshName = DefaultMeshName(o.input);
    if (!InfoTextsFit(kWho, info))
        return kExitUsage;

    // The total is 0 while opening, because the sample count is not known until the inputs have
    // been read.
    ProgressBar bar(platform::StderrIsTerminal(), 0, "samples");
    interchange::ShotConverter converter;
    // The bar is cleared before each warning so the line is not mixed into it. Because the bar is
    // captured by reference, warnings also clear the replacement bar made later.
    converter.onWarning = [&bar](const std::string& line) {
        bar.Clear();
        PrintError(kWho, "warning: " + line);
    };
    const interchange::ConvertSettings settings{o.fps, o.start, o.steps, info};
    const interchange::ReadStatus opened =
        o.points.empty() ? converter.OpenSequence(o.input, settings)
                         : converter.OpenPointCache(o.input, o.points, settings);
    if (!opened) {
        PrintError(kWho, opened.message);
        return kExitFailure;
    }
    // Only read so far: an output that would replace an input is refused before anything is
    // written.
    if (const std::string over = OutputOverInput(o.out, converter.InputFiles()); !over.empty()) {
        PrintError(kWho, over);
        return kExitUsage;
    }
    const interchange::CacheTiming& timing = converter.Timing();
    // std::endl flushes stdout before the progress bar starts drawing on stderr.
    std::cout << "Converting to " << o.out << ": " << TimingText(timing) << std::endl;

    OutputFile file(WidePath(o.out));
    if (!file.Open()) {
        PrintError(kWho, WideToUtf8(file.ErrorText()));
        return kExitFailure;
    }
    // The bar is rebuilt now that the sample count is known, giving it a real total.
    bar = ProgressBar(platform::StderrIsTerminal(), timing.samples, "samples");
    converter.onProgress = [&bar](std::int64_t done, std::int64_t) { bar.Update(done); };
    const interchange::ReadStatus written = converter.Write(WritingInto(file), o.out);
    // The bar is cleared before any result line, whether the write succeeded or failed.
    bar.Clear();
    if (!written) {
        PrintError(kWho, written.message);
        return kExitFailure;
    }
    // Commit is reached only after Write succeeded, so a failed conversion never gives the output
    // its name.
    if (!file.Commit()) {
        PrintError(kWho, WideToUtf8(file.ErrorText()));
        return kExitFailure;
    }
    std::cout << "Wrote " << o.out << "\n";
    return kExitOk;
}

}  // namespace

Command AddConvertCommand(CLI::App& parent) {
    auto o = std::make_shared<ConvertOptions>();
    CLI::App* app = parent.add_subcommand(
        "convert",
        "Write a cache from an OBJ (topology, texture coordinates) with a PC2 or MDD point cache "
        "(positions), or from a numbered OBJ sequence; sample by sample");
    app->add_option("INPUT", o->input,
                    "TOPOLOGY.obj, with POINTS after it; or SEQUENCE_####.obj alone, where #### "
                    "stands for the frame number (the topology may change from file to file)")
        ->required();
    // POINTS is an optional positional; leaving it empty selects the sequence form.
    app->add_option("POINTS", o->points, "The point cache, POINTS.pc2 or POINTS.mdd");
    app->add_option("-o,--output", o->out, "The cache to write")->required();
    // An option that is not given leaves its std::optional empty, so the range check applies only
    // to values actually supplied.
    IntRange(app->add_option("--fps", o->fps,
                             "Frames per second (default: what an MDD's frame times give, "
                             "else 30)"),
             hmf::kMinFps, hmf::kMaxFps);
    // The start frame may be any int32, negative frames included.
    IntRange(app->add_option("--start", o->start,
                             "First frame (default: the PC2 header's, the MDD's first time, or "
                             "the sequence's first number)"),
             INT32_MIN, INT32_MAX);
    IntRange(app->add_option("--steps", o->steps,
                             "Samples per frame (default: as the PC2 header's frames per "
                             "sample gives, else 1; a sequence's files are its samples)"),
             hmf::kMinSteps, hmf::kMaxSteps);
    AddInfoTextOptions(*app, o->info);
    // The shared_ptr keeps the options alive after this function returns: the parser fills *o
    // while parsing, and the returned closure reads it when the command runs.
    return {app, [o] { return RunConvert(*o); }};
}

}  // namespace quillstream
