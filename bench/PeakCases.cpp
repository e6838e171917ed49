// The heap at playback's peak, the library's objects played in this process so that the heap
// is the playback's alone:
//
//   ratio play_peak_vs_three_samples_{250k,1m}   heap in use at the peak, once the mesh holds
//                                                its topology, beyond what it was before the
//                                                cache was loaded / the topology plus three
//                                                samples' vertex arrays (<= 1.0)
//
// Where the platform does not tell the heap in use (bench/HeapInUse.h), the case prints a
// `skip` line.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "Alternation.h"
#include "BenchCaches.h"
#include "HeapInUse.h"
#include "PlayCases.h"
#include "PlaySides.h"

#if defined(QS_BENCH_HEAP_IN_USE)
#include "cachefile/ByteSource.h"
#include "cachefile/CacheHolder.h"
#include "cachefile/Format.h"
#include "evaluation/EvalMemo.h"
#include "evaluation/MeshBuilder.h"
#include "evaluation/StaticSpans.h"
#include "host/Mesh.h"
#include "host/Notify.h"
#include "host/TextConvert.h"
#include "host/core/Host.h"
#include "plugin/HostReadObserver.h"
#include "registry/CacheLink.h"
#include "registry/CacheRegistry.h"
#endif

namespace bench {

#if defined(QS_BENCH_HEAP_IN_USE)
namespace {

// The benchmark's registry; its caches report their reads through the host, as the plug-in's do.
CacheRegistry& Registry() {
    static HostReadObserver observer;
    static CacheRegistry registry(observer);
    return registry;
}

// One object playing the cache during a render, in process.
class Player {
public:
    explicit Player(const std::string& file) {
        Registry().Register(&link_);
        cache_ = Registry().GetCache(&link_);
        std::wstring path;
        Utf8ToWide(file, path);
        std::unique_ptr<FileSource> source = FileSource::Open(path);
        loaded_ =
            source && cache_->LoadFile(source.get(), LoadRequest{path}, Registry().Observer());
        ComputeStaticSpans(memo_, cache_);
        BroadcastNotification(NOTIFY_PRE_RENDER);
    }
    ~Player() {
        BroadcastNotification(NOTIFY_POST_RENDER);
        Registry().Unregister(&link_);
    }
    bool Loaded() const { return loaded_; }
    const CacheHolder& Cache() const { return *cache_; }

    // Builds the mesh for frame `frame`; `afterBuild` sees the moment the most is held.
    template <typename AfterBuild>
    bool Play(int frame, AfterBuild&& afterBuild) {
        const TimeValue t = frame * cache_->TicksPerFrame();
        BuildRequest request;
        request.cacheTime = t;
        request.sceneTime = t;
        const bool built = BuildFromCache(cache_, memo_, mesh_, request).filled;
        afterBuild();
        BroadcastNotification(NOTIFY_POST_RENDERFRAME, &context_);
        return built;
    }

private:
    CacheLink link_;
    CacheHolder* cache_ = nullptr;
    EvalMemo memo_;
    Mesh mesh_;
    RenderGlobalContext context_;
    bool loaded_ = false;
};

// Heap at the playback's peak, frame after frame once a pass has played, beyond the heap before
// the cache was loaded, over the topology plus three samples' vertex arrays (the mesh's, the
// sample shown and the one before it, which the render releases after the frame).
double PeakVsThreeSamples(const PlaySize& size) {
    const std::string path = DenseCachePath(size.samples, size.grid);
    hostcore::Host::Get().ClearOutputs();
    TrimHeap();
    const double before = bench::HeapInUse();
    double peak = 0;
    std::uint64_t topology = 0, verts = 0;
    {
        Player player(path);
        if (!player.Loaded())
            return -1;
        const CacheEntry& first = player.Cache().EntryAt(0);
        verts = std::uint64_t{first.numVerts} * hmf::kVertSize;
        topology = first.memSize - verts;
        // One pass first: while the first frames play, the sample holding the topology is still
        // held beside the mesh's copy of it until the render releases it with its frame.
        const FrameOrder forward = ForwardFrames(size.samples, size.samples - 2);
        for (int f : forward)
            player.Play(f, [] {});
        for (int pass = 0; pass < 3; ++pass)
            for (int f : forward)
                player.Play(f, [&] { peak = std::max(peak, bench::HeapInUse()); });
    }
    return (peak - before) / static_cast<double>(topology + 3 * verts);
}

}  // namespace

void RunPeakCases() {
    for (const PlaySize& size : kPlaySizes) {
        const std::string name = std::string("play_peak_vs_three_samples_") + size.name;
        if (Selected(name))
            std::printf("ratio %s %.3f  (goal <= 1.0)\n", name.c_str(), PeakVsThreeSamples(size));
    }
}

#else

void RunPeakCases() {
    for (const PlaySize& size : kPlaySizes)
        PrintSkip(std::string("play_peak_vs_three_samples_") + size.name,
                  "this C library does not tell the heap in use");
}

#endif

}  // namespace bench
