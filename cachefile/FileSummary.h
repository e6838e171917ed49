// The summary of a cache file shown while the user browses for one: frame count and rate,
// size on disk, format version and the four information texts. Reads only the header and the
// first chunk, independently of any loaded cache; every problem shows in the texts.
#pragma once

#include <string>

struct FileSummaryTexts {
    bool opened = false;  // the file could be opened for reading
    std::wstring frames;
    std::wstring size;
    std::wstring version;
    std::wstring meshName;
    std::wstring artist;
    std::wstring project;
    std::wstring notes;  // or the reason the file cannot be read
};

class ByteSource;

FileSummaryTexts ReadFileSummary(const std::wstring& path);
// The same texts for cache bytes already open (positioned at their start).
FileSummaryTexts SummariseCache(ByteSource& file);
