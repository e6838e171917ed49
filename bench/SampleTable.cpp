/*
 * Loads a cache the way the reader does and turns its entry table into byte spans that the
 * baseline loops can read directly. Entries with deferred records are fetched first, then each
 * entry's span is taken from its record offset and size, and the entry is released before the next
 * one.
 */
#include "SampleTable.h"

#include <memory>

#include "cachefile/ByteSource.h"
#include "cachefile/CacheHolder.h"
#include "cachefile/Format.h"
#include "cachefile/ReadObserver.h"
#include "host/TextConvert.h"

namespace bench {

bool ReadSampleTable(const std::string& path, SampleTable& table, std::string& error) {
    std::wstring wide;
    Utf8ToWide(path, wide);
    CacheHolder cache;
    std::unique_ptr<FileSource> file = FileSource::Open(wide);
    if (!file || !cache.LoadFile(file.get(), LoadRequest{wide}, SilentReadObserver())) {
        error = path + " cannot be loaded";
        return false;
    }
    table.samples.clear();
    for (int i = 0; i < cache.EntryCount(); ++i) {
        CacheEntry& e = cache.EntryAt(i);
        // The records of a frame file set are read with their samples.
        if (e.deferred && !cache.GetEntry(i)) {
            error = path + ": sample " + std::to_string(i) + " cannot be read";
            return false;
        }
        SampleSpan s;
        s.path = cache.IsMultiFile() ? WideToUtf8(cache.FramePath(i)) : path;
        // The chunk header sits just before the record, so the chunk starts that many bytes
        // earlier, and the array block starts right after the record.
        s.chunk = static_cast<std::uint64_t>(e.recordOffset) - hmf::kChunkHeaderSize;
        s.offset = static_cast<std::uint64_t>(e.recordOffset) + hmf::kRecordSize;
        s.bytes = static_cast<std::uint32_t>(e.memSize);
        s.numVerts = e.numVerts;
        table.samples.push_back(s);
        cache.ReleaseEntry(e);
    }
    if (table.samples.empty()) {
        error = path + " holds no samples";
        return false;
    }
    // The start is everything before the first sample's chunk.
    table.startBytes = table.samples[0].chunk;
    return true;
}

}  // namespace bench
