// A full check of a cache file or multi-file set: every record is read and every sample's
// arrays are decoded and checked, and each problem found is listed, where a load stops at the
// first. The rules are the reader's own; a file with no problem loads and plays as written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CacheProblem {
    std::wstring file;    // the file the problem is in
    std::int32_t sample;  // the sample it concerns, -1 for the file as a whole
    std::int64_t offset;  // byte offset in `file` of the chunk or record concerned
    std::string what;
};

struct CacheCheckReport {
    bool opened = false;     // false: the file could not be opened for reading
    int samplesChecked = 0;  // records read whose arrays were checked
    std::vector<CacheProblem> problems;
};

class ByteSource;

CacheCheckReport CheckCacheFile(const std::wstring& path);
// The same for the bytes of the file named `path`, already open at their start. The other
// files of a multi-file set are opened by name.
CacheCheckReport CheckCache(ByteSource& file, const std::wstring& path);
