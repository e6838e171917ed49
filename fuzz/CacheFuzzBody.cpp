#include "CacheFuzzBody.h"

#include <algorithm>
#include <memory>
#include <span>

#include "cachefile/ByteSource.h"
#include "cachefile/CacheHolder.h"
#include "cachefile/FileSummary.h"
#include "host/HeadlessHost.h"

namespace {

// Reading every entry of a table a file may size in the hundreds of thousands would make each
// input slow without reaching new code.
constexpr int kMaxEntriesRead = 512;

}  // namespace

void FuzzCacheBytes(const std::uint8_t* data, std::size_t size) {
    headless::HeadlessHost& host = headless::HeadlessHost::Get();
    host.ClearOutputs();
    const std::span<const unsigned char> bytes(data, size);

    MemorySource summary(bytes);
    SummariseCache(summary);

    CacheHolder cache;
    MemorySource file(bytes);
    // A path a multi-file set can derive frame file names from; none of them exists.
    if (!cache.LoadFile(&file, nullptr, L"/nonexistent/quillstream-fuzz/cache0000.hmf", 1)) return;
    // Samples are read on demand from the same bytes, as from the file they were loaded from.
    cache.readHandle = std::make_unique<MemorySource>(bytes);
    const int count = std::min(cache.entries.Count(), kMaxEntriesRead);
    for (int i = 0; i < count; ++i) {
        if (CacheEntry* e = cache.GetEntry(i)) {
            if (cache.ReleaseEntry(*e)) cache.loadedMemory -= e->memSize;
        }
        if (!cache.readHandle) cache.readHandle = std::make_unique<MemorySource>(bytes);
    }
    host.ClearOutputs();
}
