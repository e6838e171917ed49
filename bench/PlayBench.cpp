// Playing a cache frame after frame as `quillstream play` does (the plug-in module loaded, its
// object created through the class descriptor, the mesh requested as a render requests it, the
// samples decoded on demand and released after each rendered frame), at 250,000 and 1,000,000
// vertices, next to the plain loops that read and copy (or blend) the same bytes. Each frame
// plays a sample the previous frames did not read, from a file in the page cache. Only the
// host's calls are timed, as play times them (not its report of each frame).
//
//   ratio play_render_vs_read_copy_{250k,1m}     render playback / pread into a reused buffer
//                                                and a copy into a mesh-sized array (<= 1.3)
//   ratio play_interp_vs_read2_blend_{250k,1m}   playback at half frames, two samples blended /
//                                                two preads and a blend (<= 1.5)
//   ratio play_peak_vs_three_samples_{250k,1m}   (the library's objects played in process, so
//                                                that the heap is the playback's alone)
//                                                heap in use at the playback's peak, once the
//                                                mesh holds its topology, beyond what it was
//                                                before the cache was loaded / the topology
//                                                plus three samples' vertex arrays (<= 1.0)
//   ratio play_render_1m_vs_250k                 per-frame cost grows with the vertex count (4)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchCaches.h"
#include "RatioReport.h"
#include "cachefile/ByteSource.h"
#include "cachefile/CacheHolder.h"
#include "evaluation/EvalObject.h"
#include "evaluation/MeshBuilder.h"
#include "evaluation/StaticSpans.h"
#include "host/LargeBlock.h"
#include "host/Mesh.h"
#include "host/Notify.h"
#include "host/TextConvert.h"
#include "host/headless/HeadlessHost.h"
#include "registry/CacheLink.h"
#include "registry/CacheRegistry.h"
#include "tools/quillstream/EvalSession.h"

namespace {

struct PlaySize {
    const char* name;
    int grid;
    int samples;
};
const PlaySize kSizes[] = {{"250k", 500, 40}, {"1m", 1000, 12}};

std::string PathOf(const PlaySize& size) {
    return bench::DenseCachePath(size.samples, size.grid);
}

// The frames played: every sample but the first (which holds the topology) and the last (which
// has no next sample to blend towards), over and over.
int NextFrame(int frame, const PlaySize& size) {
    return frame + 1 < size.samples - 1 ? frame + 1 : 1;
}

// One object playing the cache during a render.
class Player {
public:
    explicit Player(const PlaySize& size) {
        TheCacheRegistry().Register(&link_);
        cache_ = TheCacheRegistry().GetCache(&link_);
        std::wstring path;
        Utf8ToWide(PathOf(size), path);
        std::unique_ptr<FileSource> file = FileSource::Open(path);
        loaded_ = file && cache_->LoadFile(file.get(), nullptr, path, 1);
        ComputeStaticSpans(link_, cache_);
        BroadcastNotification(NOTIFY_PRE_RENDER);
    }
    ~Player() {
        BroadcastNotification(NOTIFY_POST_RENDER);
        TheCacheRegistry().Unregister(&link_);
    }
    bool Loaded() const { return loaded_; }
    const CacheHolder& Cache() const { return *cache_; }

    // Builds the mesh for frame `frame` (half a frame on when interpolating); `afterBuild`
    // sees the moment the most is held.
    template <typename AfterBuild>
    bool Play(int frame, bool interpolate, AfterBuild&& afterBuild) {
        const TimeValue tpf = cache_->TicksPerFrame();
        const TimeValue t = frame * tpf + (interpolate ? tpf / 2 : 0);
        Box3 box;
        Interval valid = FOREVER;
        int vertsChanged = 1, facesChanged = 1;
        const int built = BuildFromCache(cache_, link_, t, t, mesh_, box, valid, 1.0f, 0,
                                         interpolate, vertsChanged, facesChanged, 0, 0, limits_);
        afterBuild();
        BroadcastNotification(NOTIFY_POST_RENDERFRAME, &context_);
        return built != 0;
    }
    bool Play(int frame, bool interpolate) {
        return Play(frame, interpolate, [] {});
    }

private:
    CacheLink link_;
    CacheHolder* cache_ = nullptr;
    Mesh mesh_;
    FaceIndexLimits limits_;
    RenderGlobalContext context_;
    bool loaded_ = false;
};

// Through the loaded module, as play does; the time of the host's calls only.
void PlayFrames(benchmark::State& state, const PlaySize& size, bool interpolate) {
    quillstream::EvalOptions options;
    options.file = PathOf(size);
    options.interpolate = interpolate;
    options.hashes = false;  // as play prints its frames: no hashes outside its JSON lines
    quillstream::EvalSession session(options);
    if (!session.Open("qs_play_bench")) {
        state.SkipWithError("the module or the cache could not be loaded");
        return;
    }
    const TimeValue tpf = GetTicksPerFrame();
    auto timeOf = [&](int frame) { return frame * tpf + (interpolate ? tpf / 2 : 0); };
    int frame = 1;
    session.BeginRun(timeOf(frame));
    // Warm: the file in the page cache, the mesh sized, the topology in the mesh.
    for (int i = 0; i < size.samples; ++i, frame = NextFrame(frame, size))
        session.Evaluate(timeOf(frame));
    for (auto _ : state) {
        const double before = session.EvalSeconds();
        if (!session.Evaluate(timeOf(frame)).built) {
            state.SkipWithError("build failed");
            break;
        }
        state.SetIterationTime(session.EvalSeconds() - before);
        frame = NextFrame(frame, size);
    }
    session.EndRun(timeOf(frame));
}

// The plain loops: the same sample bytes, pread into a reused buffer.
class PlainReader {
public:
    explicit PlainReader(const PlaySize& size) : fd_(::open(PathOf(size).c_str(), O_RDONLY)) {
        Player player(size);
        const CacheHolder& cache = player.Cache();
        for (int i = 0; i < cache.EntryCount(); ++i) {
            const CacheEntry& e = cache.EntryAt(i);
            offsets_.push_back(static_cast<off_t>(e.recordOffset + hmf::kRecordSize));
        }
        bytes_ = cache.EntryAt(1).memSize;
        a_.resize(bytes_ / sizeof(float));
        b_.resize(bytes_ / sizeof(float));
        mesh_.resize(bytes_ / sizeof(float));
    }
    ~PlainReader() { ::close(fd_); }

    bool Read(int sample, std::vector<float>& into) {
        return pread(fd_, into.data(), bytes_, offsets_[static_cast<size_t>(sample)]) ==
               static_cast<ssize_t>(bytes_);
    }
    bool ReadCopy(int sample) {
        if (!Read(sample, a_))
            return false;
        std::memcpy(mesh_.data(), a_.data(), bytes_);
        benchmark::DoNotOptimize(mesh_.data());
        return true;
    }
    bool ReadTwoBlend(int sample, float w) {
        if (!Read(sample, a_) || !Read(sample + 1, b_))
            return false;
        float* __restrict out = mesh_.data();
        const float* __restrict a = a_.data();
        const float* __restrict b = b_.data();
        const size_t n = mesh_.size();
        for (size_t i = 0; i < n; ++i)
            out[i] = (1.0f - w) * a[i] + w * b[i];
        benchmark::DoNotOptimize(mesh_.data());
        return true;
    }

private:
    int fd_;
    std::vector<off_t> offsets_;
    std::uint64_t bytes_ = 0;
    std::vector<float> a_, b_, mesh_;
};

void ReadFrames(benchmark::State& state, const PlaySize& size, bool blend) {
    PlainReader reader(size);
    int frame = 1;
    for (int i = 0; i < size.samples; ++i, frame = NextFrame(frame, size))
        blend ? reader.ReadTwoBlend(frame, 0.5f) : reader.ReadCopy(frame);
    for (auto _ : state) {
        if (!(blend ? reader.ReadTwoBlend(frame, 0.5f) : reader.ReadCopy(frame))) {
            state.SkipWithError("pread failed");
            break;
        }
        frame = NextFrame(frame, size);
    }
}

void BM_PlayRender_250k(benchmark::State& s) {
    PlayFrames(s, kSizes[0], false);
}
void BM_ReadCopy_250k(benchmark::State& s) {
    ReadFrames(s, kSizes[0], false);
}
void BM_PlayInterp_250k(benchmark::State& s) {
    PlayFrames(s, kSizes[0], true);
}
void BM_ReadTwoBlend_250k(benchmark::State& s) {
    ReadFrames(s, kSizes[0], true);
}
void BM_PlayRender_1m(benchmark::State& s) {
    PlayFrames(s, kSizes[1], false);
}
void BM_ReadCopy_1m(benchmark::State& s) {
    ReadFrames(s, kSizes[1], false);
}
void BM_PlayInterp_1m(benchmark::State& s) {
    PlayFrames(s, kSizes[1], true);
}
void BM_ReadTwoBlend_1m(benchmark::State& s) {
    ReadFrames(s, kSizes[1], true);
}
BENCHMARK(BM_PlayRender_250k)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadCopy_250k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayInterp_250k)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadTwoBlend_250k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayRender_1m)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadCopy_1m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayInterp_1m)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadTwoBlend_1m)->Unit(benchmark::kMillisecond);

double HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    // Small blocks and those the heap mapped, and the large blocks mapped outside the heap.
    return static_cast<double>(m.uordblks + m.hblkhd + LargeBlockBytesInUse());
}

// Heap at the playback's peak, frame after frame once a pass has played, beyond the heap before
// the cache was loaded, over the topology plus three samples' vertex arrays (the mesh's, the
// sample shown and the one before it, which the render releases after the frame).
double PeakVsThreeSamples(const PlaySize& size) {
    headless::HeadlessHost::Get().ClearOutputs();
    malloc_trim(0);
    const double before = HeapInUse();
    double peak = 0;
    std::uint64_t topology = 0, verts = 0;
    {
        Player player(size);
        if (!player.Loaded())
            return -1;
        const CacheEntry& first = player.Cache().EntryAt(0);
        verts = std::uint64_t{first.numVerts} * hmf::kVertSize;
        topology = first.memSize - verts;
        // One pass first: while the first frames play, the sample holding the topology is still
        // held beside the mesh's copy of it until the render releases it with its frame.
        int frame = 1;
        for (int i = 0; i < size.samples; ++i, frame = NextFrame(frame, size))
            player.Play(frame, false);
        for (int i = 0; i < 3 * size.samples; ++i) {
            frame = NextFrame(frame, size);
            player.Play(frame, false, [&] { peak = std::max(peak, HeapInUse()); });
        }
    }
    return (peak - before) / static_cast<double>(topology + 3 * verts);
}

}  // namespace

int main(int argc, char** argv) {
    headless::HeadlessHost::Get().Reset();
    headless::HeadlessHost::Get().SetRecordPromptEvents(false);
    const bool color = bench::ColorOutput(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReport report(color);
    benchmark::RunSpecifiedBenchmarks(&report);

    for (const char* n : {"250k", "1m"}) {
        const std::string s(n);
        report.Ratio(("play_render_vs_read_copy_" + s).c_str(), ("BM_PlayRender_" + s).c_str(),
                     ("BM_ReadCopy_" + s).c_str(), "<= 1.3");
        report.Ratio(("play_interp_vs_read2_blend_" + s).c_str(), ("BM_PlayInterp_" + s).c_str(),
                     ("BM_ReadTwoBlend_" + s).c_str(), "<= 1.5");
    }
    report.Ratio("play_render_1m_vs_250k", "BM_PlayRender_1m", "BM_PlayRender_250k",
                 "4 within 20%");
    for (const PlaySize& size : kSizes)
        std::printf("ratio play_peak_vs_three_samples_%s %.3f  (goal <= 1.0)\n", size.name,
                    PeakVsThreeSamples(size));
    return 0;
}
