// `quillstream check FILE`: reads every record and every sample's arrays of a cache (every
// frame file of a multi-file set) and lists each problem found.
#include <iostream>
#include <memory>

#include "Command.h"
#include "cachefile/CacheCheck.h"
#include "host/TextConvert.h"

namespace quillstream {
namespace {

struct CheckOptions {
    std::string file;
};

std::string ProblemLine(const CacheProblem& p, const std::wstring& checked) {
    std::string line;
    if (p.file != checked)
        line += WideToUtf8(p.file) + ": ";
    if (p.sample >= 0)
        line += "sample " + std::to_string(p.sample) + ", ";
    line += "byte " + std::to_string(p.offset) + ": " + p.what;
    return line;
}

int RunCheck(const CheckOptions& o) {
    const std::wstring path = WidePath(o.file);
    const CacheCheckReport report = CheckCacheFile(path);
    if (!report.opened) {
        std::cerr << "quillstream: " << o.file << " could not be opened for reading\n";
        return kExitFailure;
    }
    for (const CacheProblem& p : report.problems)
        std::cout << ProblemLine(p, path) << "\n";
    const size_t n = report.problems.size();
    std::cout << report.samplesChecked << (report.samplesChecked == 1 ? " sample" : " samples")
              << " checked, " << n << (n == 1 ? " problem" : " problems") << "\n";
    return n == 0 ? kExitOk : kExitFailure;
}

}  // namespace

Command AddCheckCommand(CLI::App& parent) {
    auto o = std::make_shared<CheckOptions>();
    CLI::App* app = parent.add_subcommand("check",
                                          "Read every record and sample of a cache (every file of "
                                          "a multi-file set) and list each problem");
    app->add_option("FILE", o->file, "The .hmf file (any file of a multi-file set)")->required();
    return {app, [o] { return RunCheck(*o); }};
}

}  // namespace quillstream
