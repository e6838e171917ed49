// A full check of a cache file or multi-file set: every record is read and every sample's
// arrays are decoded and checked, and each finding is listed, where a load stops at the first.
// Errors are what the reader refuses or fails to retrieve, found by the reader's own chunk walk
// and record and sharing rules; warnings are what the reader plays but is almost surely wrong
// (non-finite coordinates, empty bounds, degenerate faces, gaps), which only the check looks at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Severity { Error, Warning };

struct CacheFinding {
    std::wstring file;    // the file the finding is in
    std::int32_t sample;  // the sample it concerns, -1 for the file as a whole
    std::int64_t offset;  // byte offset in `file` of the chunk or record concerned
    Severity severity;
    std::string code;  // a short stable name ("short-record", "non-finite-vertex")
    std::string message;
};

struct CacheCheckReport {
    bool opened = false;     // false: the file could not be opened for reading
    int samplesChecked = 0;  // records read whose arrays were checked
    std::vector<CacheFinding> findings;

    int Count(Severity s) const;
};

const char* SeverityName(Severity s);

class ByteSource;

CacheCheckReport CheckCacheFile(const std::wstring& path);
// The same for the bytes of the file named `path`, already open at their start. The other
// files of a multi-file set are opened by name.
CacheCheckReport CheckCache(ByteSource& file, const std::wstring& path);
