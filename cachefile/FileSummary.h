// The summary of a cache file shown while the user browses for one: frame count and rate,
// size on disk, format version and the four information texts. Reads only the header and the
// first chunk, independently of any loaded cache; every problem shows in the texts.
#pragma once

#include <cstdint>
#include <string>

#include "Format.h"

struct FileSummaryTexts {
    bool opened = false;  // the file could be opened for reading
    std::wstring frames;
    std::wstring size;
    std::wstring version;
    std::wstring meshName;
    std::wstring artist;
    std::wstring project;
    std::wstring notes;  // or the reason the file cannot be read

    // The same facts as values, for tools: the size whenever the file opened, the versions
    // once the magic matched, the HEAD once its chunk was read.
    std::int64_t bytes = -1;
    bool magicMatched = false;
    bool versionAccepted = false;
    std::uint16_t formatVersion = 0;
    std::uint16_t readerVersion = 0;
    bool headRead = false;
    hmf::HeadBody head;
};

class ByteSource;

FileSummaryTexts ReadFileSummary(const std::wstring& path);
// The same texts for cache bytes already open (positioned at their start).
FileSummaryTexts SummariseCache(ByteSource& file);
