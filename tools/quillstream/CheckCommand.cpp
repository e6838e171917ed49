// `quillstream check FILE [--json] [--strict]`: reads every record and every sample's arrays of
// a cache (every frame file of a multi-file set) and lists each finding with its severity.
// Exit 1 on any error (what the reader refuses or fails to retrieve), and with --strict on any
// warning too; 0 otherwise, so a pipeline can stop on a cache that will not play.
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "Command.h"
#include "cachefile/CacheCheck.h"
#include "host/TextConvert.h"
#include "interchange/InputKind.h"

namespace quillstream {
namespace {

struct CheckOptions {
    std::string file;
    bool json = false;
    bool strict = false;
};

std::string FindingLine(const CacheFinding& f, const std::wstring& checked) {
    std::string line = std::string(SeverityName(f.severity)) + ": ";
    if (f.file != checked)
        line += WideToUtf8(f.file) + ": ";
    if (f.sample >= 0)
        line += "sample " + std::to_string(f.sample) + ", ";
    line += "byte " + std::to_string(f.offset) + ": " + f.message + " [" + f.code + "]";
    return line;
}

std::string Counted(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void PrintText(const CacheCheckReport& report, const std::wstring& path) {
    for (const CacheFinding& f : report.findings)
        std::cout << FindingLine(f, path) << "\n";
    std::cout << Counted(report.samplesChecked, "sample", "samples") << " checked, "
              << Counted(report.Count(Severity::Error), "error", "errors") << ", "
              << Counted(report.Count(Severity::Warning), "warning", "warnings") << "\n";
}

void PrintJson(const CacheCheckReport& report, const std::string& file) {
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const CacheFinding& f : report.findings)
        findings.push_back({{"file", WideToUtf8(f.file)},
                            {"sample", f.sample},
                            {"offset", f.offset},
                            {"severity", SeverityName(f.severity)},
                            {"code", f.code},
                            {"message", f.message}});
    nlohmann::ordered_json j{{"file", file},
                             {"samplesChecked", report.samplesChecked},
                             {"errors", report.Count(Severity::Error)},
                             {"warnings", report.Count(Severity::Warning)},
                             {"findings", std::move(findings)}};
    std::cout << j.dump(2) << "\n";
}

int RunCheck(const CheckOptions& o) {
    const std::wstring path = WidePath(o.file);
    // A folder, a FIFO or a device is no cache to check (and a FIFO would not return).
    const bool notAFile = !interchange::NotAFileReason(o.file).empty();
    const CacheCheckReport report = notAFile ? CacheCheckReport{} : CheckCacheFile(path);
    if (notAFile || !report.opened) {
        PrintError("quillstream check", CannotOpenText(o.file));
        return kExitFailure;
    }
    if (o.json)
        PrintJson(report, o.file);
    else
        PrintText(report, path);
    const int errors = report.Count(Severity::Error);
    const int warnings = report.Count(Severity::Warning);
    if (errors > 0 || (o.strict && warnings > 0)) {
        // Like every command's failure, one line on stderr; the findings are on stdout.
        std::cout << std::flush;
        PrintError("quillstream check",
                   o.file + ": " +
                       (errors > 0 ? Counted(errors, "error", "errors")
                                   : Counted(warnings, "warning", "warnings") + " (--strict)"));
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

Command AddCheckCommand(CLI::App& parent) {
    auto o = std::make_shared<CheckOptions>();
    CLI::App* app = parent.add_subcommand("check",
                                          "Read every record and sample of a cache (every file of "
                                          "a multi-file set) and list each error and warning");
    app->add_option("FILE", o->file, "The .hmf file (any file of a multi-file set)")->required();
    app->add_flag("--json", o->json, "Print one JSON object instead of text lines");
    app->add_flag("--strict", o->strict, "Fail (exit 1) on warnings as well as errors");
    return {app, [o] { return RunCheck(*o); }};
}

}  // namespace quillstream
