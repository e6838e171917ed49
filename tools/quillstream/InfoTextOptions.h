// The four information texts a written cache carries (artist, project, mesh name, notes), as
// the options of the commands that write caches, and their check against the file's fields.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "cachewriter/CacheWriter.h"

namespace quillstream {

// --artist, --project, --mesh-name and --notes.
void AddInfoTextOptions(CLI::App& app, cachewriter::InfoTexts& texts);
// True when every text is UTF-8 and fits its field with room for the terminator; otherwise
// prints why as `who`'s error.
bool InfoTextsFit(const std::string& who, const cachewriter::InfoTexts& texts);

}  // namespace quillstream
