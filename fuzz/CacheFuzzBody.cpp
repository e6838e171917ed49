#include "CacheFuzzBody.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

#include "cachefile/ByteSource.h"
#include "cachefile/CacheCheck.h"
#include "cachefile/CacheHolder.h"
#include "cachefile/FileSummary.h"
#include "cachefile/ReadObserver.h"
#include "evaluation/EvalMemo.h"
#include "evaluation/MeshBuilder.h"
#include "evaluation/StaticSpans.h"
#include "evaluation/TimeMapping.h"
#include "host/Mesh.h"
#include "host/core/Host.h"
#include "registry/CacheLink.h"
#include "registry/CacheRegistry.h"

namespace {

// The registry the inputs' caches live in, for the whole run; what they read goes unreported.
CacheRegistry& FuzzRegistry() {
    static CacheRegistry registry(SilentReadObserver());
    return registry;
}

// Reading every entry of a table a file may size in the hundreds of thousands would make each
// input slow without reaching new code.
constexpr int kMaxEntriesRead = 512;

// A mesh whose faces name vertices it does not have would be read out of bounds by whatever
// draws or exports it: stop the fuzzer right there.
void RequireFacesInsideTheMesh(const Mesh& mesh) {
    const MeshFace* faces = mesh.getFacePtr();
    for (int i = 0; i < mesh.getNumFaces(); ++i)
        for (std::uint32_t v : faces[i].v)
            if (v >= static_cast<std::uint32_t>(mesh.getNumVerts())) {
                std::fprintf(stderr, "face %d names vertex %u of %d\n", i, v, mesh.getNumVerts());
                std::abort();
            }
    const TVFace* tvFaces = mesh.getTVFacePtr();
    for (int i = 0; i < mesh.getNumTVFaces(); ++i)
        for (std::uint32_t t : tvFaces[i].t)
            if (t >= static_cast<std::uint32_t>(mesh.getNumTVerts())) {
                std::fprintf(stderr, "texture face %d names texture vertex %u of %d\n", i, t,
                             mesh.getNumTVerts());
                std::abort();
            }
}

// Builds the mesh at a few cache times around and inside the cache, with and without
// interpolation, strength about either origin, and a viewport reduction.
void BuildAtSomeTimes(CacheHolder& cache) {
    EvalMemo memo;
    ComputeStaticSpans(memo, &cache);
    const int count = cache.EntryCount();
    const TimeValue last = count > 0 ? cache.EntryAt(count - 1).time : 0;
    const TimeValue times[] = {-4800, 0, 80, last / 2 + 7, last, last + 160};
    BuildRequest requests[4];
    requests[1].strength = 2.0f;
    requests[1].strengthType = kStrengthAboutFirstSample;
    requests[1].interpolate = true;
    requests[2].strength = 0.5f;
    requests[2].interpolate = true;
    requests[2].reduction = {3, true};
    requests[3].reduction = {2, false};
    Mesh mesh;
    for (BuildRequest& request : requests) {
        for (TimeValue t : times) {
            request.cacheTime = t;
            request.sceneTime = t;
            BuildFromCache(&cache, memo, mesh, request);
            RequireFacesInsideTheMesh(mesh);
            SampleValidity(memo, &cache, t, t, kTimeOffset);
        }
    }
    // A render: a sample on disk that no other object plays is read straight into the mesh's
    // arrays.
    for (int i = 0; i < count; ++i)
        cache.ReleaseEntry(cache.EntryAt(i));
    EvalMemo rendered;
    Mesh renderMesh;
    cache.OnPreRender();
    for (TimeValue t : times) {
        BuildRequest request;
        request.cacheTime = t;
        request.sceneTime = t;
        BuildFromCache(&cache, rendered, renderMesh, request);
        RequireFacesInsideTheMesh(renderMesh);
        cache.OnPostRenderFrame();
    }
    cache.OnPostRender();
}

[[noreturn]] void Broken(const char* what, int index) {
    std::fprintf(stderr, "the check passed a cache whose %s (sample %d)\n", what, index);
    std::abort();
}

// Loads what the check passed and builds every valid sample at the time it starts.
void RequireItPlays(std::span<const unsigned char> bytes, const std::wstring& path) {
    CacheLink link;
    FuzzRegistry().Register(&link);
    CacheHolder& cache = *FuzzRegistry().GetCache(&link);
    MemorySource file(bytes);
    if (!cache.LoadFile(&file, LoadRequest{path}, SilentReadObserver()))
        Broken("load fails", -1);
    cache.SetFileOpener([bytes](const std::wstring&) -> std::unique_ptr<ByteSource> {
        return std::make_unique<MemorySource>(bytes);
    });
    EvalMemo memo;
    ComputeStaticSpans(memo, &cache);
    Mesh mesh;
    const int count = std::min(cache.EntryCount(), kMaxEntriesRead);
    for (int i = 0; i < count; ++i) {
        if (!cache.EntryAt(i).valid)
            continue;
        if (!cache.GetEntry(i))
            Broken("sample cannot be retrieved", i);
        const TimeValue t = static_cast<TimeValue>(IndexStartTime(cache, i));
        if (CacheTimeToIndex(&cache, t, memo) != i)
            continue;  // a time beyond the 32-bit range
        BuildRequest request;
        request.cacheTime = t;
        request.sceneTime = t;
        if (!BuildFromCache(&cache, memo, mesh, request).filled)
            Broken("sample builds no mesh", i);
        RequireFacesInsideTheMesh(mesh);
    }
    FuzzRegistry().Unregister(&link);
}

}  // namespace

void FuzzCheckBytes(const std::uint8_t* data, std::size_t size) {
    hostcore::Host& host = hostcore::Host::Get();
    host.ClearOutputs();
    const std::span<const unsigned char> bytes(data, size);
    // A multi-file set's other frames are looked for beside a path where none exists.
    const std::wstring path = L"/nonexistent/quillstream-fuzz/check0000.hmf";
    MemorySource file(bytes);
    if (CheckCache(file, path).Count(Severity::Error) == 0)
        RequireItPlays(bytes, path);
    host.ClearOutputs();
}

void FuzzCacheBytes(const std::uint8_t* data, std::size_t size) {
    hostcore::Host& host = hostcore::Host::Get();
    host.ClearOutputs();
    const std::span<const unsigned char> bytes(data, size);

    MemorySource summary(bytes);
    SummariseCache(summary);

    CacheLink link;
    FuzzRegistry().Register(&link);
    CacheHolder& cache = *FuzzRegistry().GetCache(&link);
    MemorySource file(bytes);
    // A path a multi-file set can derive frame file names from; none of them exists.
    if (cache.LoadFile(&file, LoadRequest{L"/nonexistent/quillstream-fuzz/cache0000.hmf"},
                       SilentReadObserver())) {
        // Samples are read on demand from the same bytes, as from the file they were loaded from.
        cache.SetFileOpener([bytes](const std::wstring&) -> std::unique_ptr<ByteSource> {
            return std::make_unique<MemorySource>(bytes);
        });
        const int count = std::min(cache.EntryCount(), kMaxEntriesRead);
        for (int i = 0; i < count; ++i)
            if (CacheEntry* e = cache.GetEntry(i))
                cache.ReleaseEntry(*e);
        if (cache.EntryCount() <= kMaxEntriesRead)
            BuildAtSomeTimes(cache);
    }
    FuzzRegistry().Unregister(&link);
    host.ClearOutputs();
}
