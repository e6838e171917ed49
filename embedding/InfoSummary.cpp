// The facts `info` reports about a cache file.
#include "embedding/InfoSummary.h"

#include <algorithm>
#include <cstdlib>

#include "host/TextConvert.h"

namespace quillstream {

bool SummaryValid(const FileSummaryTexts& s) {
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
    j["valid"] = SummaryValid(s);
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

std::string SummaryRefusal(const FileSummaryTexts& s) {
    if (!s.magicMatched)
        return " is not a cache file";
    if (!s.versionAccepted)
        return " is version " + std::to_string(s.formatVersion) + " requiring reader version " +
               std::to_string(s.readerVersion) + "; readers take version " +
               std::to_string(hmf::kMinVersion) + " and later requiring reader version " +
               std::to_string(hmf::kReaderVersion) + " or earlier";
    return " has no HEAD chunk after its header";
}

}  // namespace quillstream
