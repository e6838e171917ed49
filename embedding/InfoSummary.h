// The facts `info` reports about a cache file, shared with the Python module: whether readers
// accept the file, why not, and the summary as the values of `info --json`.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "cachefile/FileSummary.h"

namespace quillstream {

// A file readers accept: the right magic, a version they read, and a HEAD chunk first.
bool SummaryValid(const FileSummaryTexts& s);
// What follows the file's name in the error for a file readers refuse (" is not a cache file").
std::string SummaryRefusal(const FileSummaryTexts& s);
// The seven texts, then valid, formatVersion, readerVersion, multiFile, startFrame, endFrame,
// fps, steps, samples and bytes, null where unknown.
nlohmann::ordered_json SummaryJson(const FileSummaryTexts& s);

}  // namespace quillstream
