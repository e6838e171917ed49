// Writes the seed corpus of the cache fuzzers with the project's writer: small valid caches of
// every version and layout, and a few of the damaged forms the reader must refuse.
#include <cstdio>
#include <string>

#include "cachewriter/CacheWriter.h"
#include "cachewriter/WaveGenerator.h"
#include "cachewriter/WideFile.h"
#include "host/TextConvert.h"

using namespace cachewriter;

namespace {

// Writes <dir>/<name>.hmf; false when the file cannot be written whole.
bool Write(const std::string& dir, const std::string& name, const CacheDesc& desc) {
    std::wstring path;
    Utf8ToWide(dir + "/" + name + ".hmf", path);
    return WriteBytesToFile(path, BuildCacheBytes(desc));
}

// Every seed shares the grid of 3 and the 3 frames, so only the version, the steps and the two
// flags vary.
CacheDesc Wave(int version, int steps, bool tverts, bool shared) {
    WaveOptions o;
    o.grid = 3;
    o.frames = 3;
    o.steps = steps;
    o.version = version;
    o.textureVerts = tverts;
    o.sharedTopology = shared;
    return MakeWaveCache(o);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    // This makes 3 × 2 × 2 × 2 = 24 files; version 5 with 2 steps, texture vertices and no sharing
    // is named "wave-v5-s2-tv".
    for (int version : {4, 5, 6})
        for (int steps : {1, 2})
            for (bool tverts : {true, false})
                for (bool shared : {true, false})
                    ok &= Write(dir,
                                "wave-v" + std::to_string(version) + "-s" + std::to_string(steps) +
                                    (tverts ? "-tv" : "") + (shared ? "-shared" : ""),
                                Wave(version, steps, tverts, shared));
    CacheDesc multi = Wave(6, 2, true, true);
    multi.multiFile = true;
    ok &= Write(dir, "multi-file-frame", multi);
    CacheDesc extension = Wave(6, 1, true, true);
    extension.extension = {1, 2, 3, 4, 5};
    ok &= Write(dir, "extension", extension);
    CacheDesc outOfOrder = Wave(5, 1, true, true);
    // Swaps the first and last samples, so they are written out of their order.
    std::swap(outOfOrder.samples.front(), outOfOrder.samples.back());
    ok &= Write(dir, "out-of-order", outOfOrder);
    CacheDesc chain = Wave(6, 1, true, true);
    // Sets the third sample's faceIndex to 1.
    chain.samples[2].faceIndex = 1;
    ok &= Write(dir, "sharing-chain", chain);
    return ok ? 0 : 1;
}
