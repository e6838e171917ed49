/*
 * Builds the cache descriptions and byte sets the tests load, and reads files into a CacheHolder.
 * TriangleCache yields frames × steps samples, each a triangle shifted along x by its index. Only
 * sample 0 carries faces and texture data; later samples refer back to it by index.
 * UnreadableCaches derives its failing inputs from a good six-frame cache, and LoadBytes writes
 * bytes to a scratch file before going through LoadPath.
 */
#include "CacheFixtures.h"

#include "plugin/HostReadObserver.h"

#include "TestHost.h"
#include "cachefile/ByteSource.h"
#include "cachewriter/WideFile.h"

namespace qs_test {

float TriangleX(int index) {
    return static_cast<float>(index);
}

cachewriter::CacheDesc TriangleCache(int frames, int steps, std::uint16_t version) {
    cachewriter::CacheDesc c;
    c.version = version;
    c.fps = 30;
    c.steps = static_cast<std::uint16_t>(steps);
    c.startFrame = 0;
    // From version 6 on, endFrame is frames - 1, so 4 frames give 3; older versions get 4.
    c.endFrame = version >= 6 ? frames - 1 : frames;
    for (int i = 0; i < frames * steps; ++i) {
        cachewriter::SampleDesc s;
        s.index = i;
        float x = TriangleX(i);
        s.verts = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}};
        // Samples after 0 set faceIndex and tvertIndex to 0 and point at its topology.
        if (i == 0) {
            s.faces = {cachewriter::FaceRecord{{0, 1, 2}, 1, 7}};
            s.tvFaces = {cachewriter::TVFaceRecord{{0, 1, 2}}};
            s.tverts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        } else {
            s.faceIndex = 0;
            s.tvertIndex = 0;
        }
        c.samples.push_back(std::move(s));
    }
    return c;
}

std::vector<UnreadableCache> UnreadableCaches() {
    const std::vector<unsigned char> good = cachewriter::BuildCacheBytes(TriangleCache(6));
    cachewriter::CacheDesc newer = TriangleCache(6);
    newer.readerVersion = hmf::kReaderVersion + 1;
    const std::string text = "name,frames\ncloth,6\n";
    // The cut entries keep the first 100 bytes, or drop the last 40.
    return {
        {"not a cache", std::vector<unsigned char>(text.begin(), text.end())},
        {"a refused version", cachewriter::BuildCacheBytes(newer)},
        {"cut in its header", std::vector<unsigned char>(good.begin(), good.begin() + 100)},
        {"cut in its samples", std::vector<unsigned char>(good.begin(), good.end() - 40)},
    };
}

ReadObserver& HostReads() {
    // A function-local static, so every load through HostReads shares one observer.
    static HostReadObserver observer;
    return observer;
}

int LoadPath(CacheHolder& cache, const std::wstring& path, int maintainFrameRate) {
    std::unique_ptr<FileSource> file = FileSource::Open(path);
    return cache.LoadFile(file.get(), LoadRequest{path, maintainFrameRate != 0}, HostReads());
}

int LoadBytes(CacheHolder& cache, const std::vector<unsigned char>& bytes,
              const std::wstring& name) {
    std::wstring path = ScratchPath(name);
    // Returns -1 to tell a failed write apart from LoadFile's own result.
    if (!cachewriter::WriteBytesToFile(path, bytes))
        return -1;
    return LoadPath(cache, path);
}

}  // namespace qs_test
