// What rebuilding the mesh from a 250,000-vertex sample costs, next to the plain loop that
// moves the same bytes with the same arithmetic.
//
//   ratio render_build_vs_memcpy      render build, topology already in the mesh
//                                     / memcpy of the vertex bytes (goal <= 1.25)
//   ratio interpolated_vs_blend_loop  interpolated build / a loop blending the two arrays
//                                     (goal <= 1.5)
//   ratio strength_vs_scale_loop      strength 2.0 about the first sample / a loop doing the
//                                     same arithmetic (goal <= 1.5)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchCaches.h"
#include "RatioReport.h"
#include "cachefile/ByteSource.h"
#include "cachefile/CacheHolder.h"
#include "evaluation/EvalMemo.h"
#include "evaluation/MeshBuilder.h"
#include "host/Mesh.h"
#include "host/TextConvert.h"
#include "host/core/Host.h"
#include "plugin/HostReadObserver.h"
#include "registry/CacheLink.h"
#include "registry/CacheRegistry.h"

namespace {

// The benchmark's registry; its caches report their reads through the host, as the plug-in's do.
CacheRegistry& Registry() {
    static HostReadObserver observer;
    static CacheRegistry registry(observer);
    return registry;
}

constexpr int kSamples = 8;

// A registered link whose cache holds every sample of the dense benchmark cache in memory.
struct LoadedCache {
    CacheLink link;
    CacheHolder* cache = nullptr;
    LoadedCache() {
        Registry().Register(&link);
        cache = Registry().GetCache(&link);
        std::wstring path;
        Utf8ToWide(bench::DenseCachePath(kSamples), path);
        std::unique_ptr<FileSource> file = FileSource::Open(path);
        cache->LoadFile(file.get(), LoadRequest{path}, Registry().Observer());
        for (int i = 0; i < kSamples; ++i)
            cache->GetEntry(i);
    }
    ~LoadedCache() { Registry().Unregister(&link); }
    TimeValue SampleTime(int i) const { return cache->EntryAt(i).time; }
    const float* Verts(int i) { return &cache->EntryAt(i).Verts()[0].x; }
};

struct Build {
    Mesh mesh;
    EvalMemo memo;
    // A build at cache time t, which is also the scene time.
    bool Run(LoadedCache& c, TimeValue t, BuildRequest request = {}) {
        request.cacheTime = t;
        request.sceneTime = t;
        return BuildFromCache(c.cache, memo, mesh, request).filled;
    }
};

// Alternates between samples 1 and 2, which share the faces of sample 0: only vertices move.
void BM_RenderBuild(benchmark::State& state) {
    LoadedCache c;
    Build b;
    b.Run(c, c.SampleTime(1));
    int i = 0;
    for (auto _ : state) {
        if (!b.Run(c, c.SampleTime(1 + (i++ & 1))))
            state.SkipWithError("build failed");
        benchmark::DoNotOptimize(b.mesh.getVertPtr());
    }
}
BENCHMARK(BM_RenderBuild)->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state) {
    LoadedCache c;
    std::vector<float> out(bench::kVerts * 3);
    int i = 0;
    for (auto _ : state) {
        std::memcpy(out.data(), c.Verts(1 + (i++ & 1)), out.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

// Halfway between samples 1 and 2, then between 2 and 3, so every build blends again.
void BM_InterpolatedBuild(benchmark::State& state) {
    LoadedCache c;
    Build b;
    const TimeValue half = (c.SampleTime(2) - c.SampleTime(1)) / 2;
    int i = 0;
    for (auto _ : state) {
        if (!b.Run(c, c.SampleTime(1 + (i++ & 1)) + half, {.interpolate = true}))
            state.SkipWithError("build failed");
        benchmark::DoNotOptimize(b.mesh.getVertPtr());
    }
}
BENCHMARK(BM_InterpolatedBuild)->Unit(benchmark::kMicrosecond);

void BM_BlendLoop(benchmark::State& state) {
    LoadedCache c;
    std::vector<float> out(bench::kVerts * 3);
    int i = 0;
    for (auto _ : state) {
        const int k = 1 + (i++ & 1);
        const float* __restrict a = c.Verts(k);
        const float* __restrict b = c.Verts(k + 1);
        float* __restrict o = out.data();
        const float w = 0.5f;
        for (size_t j = 0; j < out.size(); ++j)
            o[j] = a[j] * (1.0f - w) + b[j] * w;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlendLoop)->Unit(benchmark::kMicrosecond);

void BM_StrengthBuild(benchmark::State& state) {
    LoadedCache c;
    Build b;
    int i = 0;
    for (auto _ : state) {
        if (!b.Run(c, c.SampleTime(1 + (i++ & 1)),
                   {.strength = 2.0f, .strengthType = kStrengthAboutFirstSample}))
            state.SkipWithError("build failed");
        benchmark::DoNotOptimize(b.mesh.getVertPtr());
    }
}
BENCHMARK(BM_StrengthBuild)->Unit(benchmark::kMicrosecond);

// The motion away from the first sample, doubled: r + (v - r) * 2.
void BM_ScaleLoop(benchmark::State& state) {
    LoadedCache c;
    std::vector<float> out(bench::kVerts * 3);
    int i = 0;
    for (auto _ : state) {
        const float* __restrict v = c.Verts(1 + (i++ & 1));
        const float* __restrict r = c.Verts(0);
        float* __restrict o = out.data();
        for (size_t j = 0; j < out.size(); ++j)
            o[j] = r[j] + (v[j] - r[j]) * 2.0f;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScaleLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    hostcore::Host::Get().Reset();
    const bool color = bench::ColorOutput(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReport report(color);
    benchmark::RunSpecifiedBenchmarks(&report);
    report.Ratio("render_build_vs_memcpy", "BM_RenderBuild", "BM_Memcpy", "<= 1.25");
    report.Ratio("interpolated_vs_blend_loop", "BM_InterpolatedBuild", "BM_BlendLoop", "<= 1.5");
    report.Ratio("strength_vs_scale_loop", "BM_StrengthBuild", "BM_ScaleLoop", "<= 1.5");
    benchmark::Shutdown();
    return 0;
}
