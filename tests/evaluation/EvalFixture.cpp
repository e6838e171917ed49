/*
 * Writes or opens a cache file, loads it into the parts' cache and recomputes the memo's static
 * spans; changing in/out types recomputes them too, so the spans follow the current file and
 * types.
 */
#include "EvalFixture.h"

#include "cachefile/ByteSource.h"
#include "evaluation/StaticSpans.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"

namespace qs_test {

cachewriter::CacheDesc SharedVertsCache() {
    cachewriter::CacheDesc d = TriangleCache(4);
    // Sample 1 reuses sample 0's vertices, so samples 0 and 1 (times 0 and 160) form one static
    // span, 0 to 319.
    d.samples[1].vertIndex = 0;
    return d;
}

int EvalParts::Load(const cachewriter::CacheDesc& desc, const std::wstring& name) {
    const std::wstring path = ScratchPath(name);
    // A file that cannot be written reports 0 and nothing is loaded.
    if (!cachewriter::WriteCacheFile(desc, path))
        return 0;
    return LoadFile(path);
}

int EvalParts::LoadFile(const std::wstring& path) {
    std::unique_ptr<FileSource> file = FileSource::Open(path);
    const int result = cache.LoadFile(file.get(), LoadRequest{path}, SilentReadObserver());
    ComputeStaticSpans(memo, &cache);
    return result;
}

void EvalParts::Types(int in, int out) {
    memo.inType = in;
    memo.outType = out;
    ComputeStaticSpans(memo, &cache);
}

}  // namespace qs_test
