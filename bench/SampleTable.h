// Where each sample's bytes lie, taken from the cache's own table before anything is timed, so
// that the baseline loops do nothing but read (and copy) them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct SampleSpan {
    std::string path;            // the file that holds it (a frame file of a set)
    std::uint64_t chunk = 0;     // its chunk: the chunk header, then the record
    std::uint64_t offset = 0;    // its array block
    std::uint32_t bytes = 0;     // the block's size
    std::uint32_t numVerts = 0;  // of its own vertex array
};

struct SampleTable {
    std::uint64_t startBytes = 0;  // the header and what precedes the first sample's chunk
    std::vector<SampleSpan> samples;
};

// Loads `path` as the reader does and fills `table`; false with `error` set when it cannot.
bool ReadSampleTable(const std::string& path, SampleTable& table, std::string& error);

}  // namespace bench
