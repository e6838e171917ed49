// What loading a cache and reading its samples cost, next to the bare file operations they
// cannot avoid, and what a loaded cache and a render keep in memory.
//
//   ratio load_vs_record_scan      loading 2,000 records of 250,000-vertex samples
//                                  / reading each chunk header and record and seeking over
//                                  the block (goal <= 1.5)
//   ratio get_entry_vs_pread       GetEntry of a deferred 250,000-vertex sample, warm file
//                                  / allocating the block and pread-ing its bytes (goal <= 1.25)
//   ratio grown_table_vs_sized_table  loading 200,000 records into a table the records grow
//                                  / into one the HEAD sized (goal <= 1.5)
//   memory bytes_per_entry         heap of a loaded cache per entry, no arrays decoded (<= 256)
//   ratio render_peak_vs_two_frames  samples held at any time in a 200-frame interpolated
//                                  render / the samples of two rendered frames (goal <= 1)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "BenchCaches.h"
#include "HeapInUse.h"
#include "RatioReport.h"
#include "cachefile/ByteSource.h"
#include "cachefile/CacheHolder.h"
#include "cachefile/Format.h"
#include "cachewriter/CacheWriter.h"
#include "host/TextConvert.h"
#include "host/core/Host.h"
#include "plugin/HostReadObserver.h"

namespace {

// Loads report their progress through the host, as the plug-in's do.
ReadObserver& HostReads() {
    static HostReadObserver observer;
    return observer;
}

constexpr int kLoadSamples = 2000;
constexpr int kReadSamples = 8;

std::wstring Wide(const std::string& path) {
    std::wstring w;
    Utf8ToWide(path, w);
    return w;
}

int Load(CacheHolder& cache, const std::string& path) {
    std::wstring wide = Wide(path);
    std::unique_ptr<FileSource> file = FileSource::Open(wide);
    return file ? cache.LoadFile(file.get(), LoadRequest{wide}, HostReads()) : 0;
}

void BM_LoadCache(benchmark::State& state) {
    const std::string path = bench::SparseCachePath(kLoadSamples);
    for (auto _ : state) {
        CacheHolder cache;
        if (!Load(cache, path) || cache.EntryCount() != kLoadSamples)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(cache.EntryCount());
    }
}
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

// The least any loader does: every chunk header and record read, every block stepped over.
void BM_RecordScan(benchmark::State& state) {
    const std::string path = bench::SparseCachePath(kLoadSamples);
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY);
        off_t at = hmf::kHeaderSize + hmf::kChunkHeaderSize + hmf::kHeadBodySize;
        int records = 0;
        unsigned char chunk[hmf::kChunkHeaderSize];
        unsigned char record[hmf::kRecordSize];
        while (pread(fd, chunk, sizeof chunk, at) == sizeof chunk &&
               hmf::LoadU32(chunk + 4) == hmf::kTagFram) {
            at += sizeof chunk;
            if (pread(fd, record, sizeof record, at) != sizeof record)
                break;
            at += sizeof record;
            hmf::SampleRecord r = hmf::DecodeSampleRecord(record);
            at += static_cast<off_t>(r.BlockLength());
            ++records;
        }
        ::close(fd);
        if (records != kLoadSamples)
            state.SkipWithError("scan failed");
    }
}
BENCHMARK(BM_RecordScan)->Unit(benchmark::kMillisecond);

// 200,000 samples that share the arrays of sample 0, in memory: the table alone is loaded.
std::vector<unsigned char> ManySharedSamples(std::int32_t endFrame) {
    cachewriter::CacheDesc d;
    d.endFrame = endFrame;
    for (int i = 0; i < 200000; ++i) {
        cachewriter::SampleDesc s;
        s.index = i;
        if (i == 0) {
            s.verts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            s.faces = {cachewriter::FaceRecord{{0, 1, 2}, 1, 0}};
        } else {
            s.faceIndex = s.vertIndex = s.tvertIndex = 0;
        }
        d.samples.push_back(std::move(s));
    }
    return cachewriter::BuildCacheBytes(d);
}

void LoadTable(benchmark::State& state, const std::vector<unsigned char>& bytes) {
    for (auto _ : state) {
        CacheHolder cache;
        MemorySource file(bytes);
        if (!cache.LoadFile(&file, LoadRequest{L"table.hmf"}, HostReads()) ||
            cache.EntryCount() != 200000)
            state.SkipWithError("load failed");
    }
}

// The HEAD names every sample: the table is allocated once.
void BM_LoadSizedTable(benchmark::State& state) {
    LoadTable(state, ManySharedSamples(199999));
}
BENCHMARK(BM_LoadSizedTable)->Unit(benchmark::kMillisecond);

// The HEAD's end was never written: the records grow the table one by one.
void BM_LoadGrownTable(benchmark::State& state) {
    LoadTable(state, ManySharedSamples(hmf::kEndFrameNeverWritten));
}
BENCHMARK(BM_LoadGrownTable)->Unit(benchmark::kMillisecond);

// A loaded cache whose file stays open between reads (the keep-handle default).
struct ReadFixture {
    CacheHolder cache;
    std::string path = bench::DenseCachePath(kReadSamples);
    ReadFixture() { Load(cache, path); }
};

void BM_GetEntry(benchmark::State& state) {
    ReadFixture f;
    int i = 1;
    for (auto _ : state) {
        CacheEntry* e = f.cache.GetEntry(i);
        if (!e) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(e->Verts()[0]);
        state.PauseTiming();
        f.cache.ReleaseEntry(*e);
        i = i % (kReadSamples - 1) + 1;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bench::kVerts * 12);
}
BENCHMARK(BM_GetEntry)->Unit(benchmark::kMicrosecond);

void BM_PreadBlock(benchmark::State& state) {
    ReadFixture f;
    int fd = ::open(f.path.c_str(), O_RDONLY);
    int i = 1;
    for (auto _ : state) {
        const CacheEntry& e = f.cache.EntryAt(i);
        std::unique_ptr<unsigned char[]> block(new unsigned char[e.memSize]);
        off_t at = static_cast<off_t>(e.recordOffset + hmf::kRecordSize);
        if (pread(fd, block.get(), e.memSize, at) != static_cast<ssize_t>(e.memSize)) {
            state.SkipWithError("pread failed");
            break;
        }
        benchmark::DoNotOptimize(block[0]);
        state.PauseTiming();
        block.reset();
        i = i % (kReadSamples - 1) + 1;
        state.ResumeTiming();
    }
    ::close(fd);
    state.SetBytesProcessed(state.iterations() * bench::kVerts * 12);
}
BENCHMARK(BM_PreadBlock)->Unit(benchmark::kMicrosecond);

double BytesPerEntry() {
    const std::string path = bench::SparseCachePath(kLoadSamples);
    hostcore::Host::Get().ClearOutputs();
    malloc_trim(0);
    const double before = bench::HeapInUse();
    auto cache = std::make_unique<CacheHolder>();
    Load(*cache, path);
    // The host core keeps every status-line change for tests; a host shows and forgets.
    hostcore::Host::Get().ClearOutputs();
    malloc_trim(0);
    const double after = bench::HeapInUse();
    return (after - before) / cache->EntryCount();
}

// A 200-frame render that interpolates: each frame decodes its sample and the next.
double RenderPeakVsTwoFrames() {
    CacheHolder cache;
    Load(cache, bench::SparseCachePath(kLoadSamples));
    std::uint64_t peak = 0, perFrame = 0;
    cache.OnPreRender();
    for (int frame = 0; frame < 200; ++frame) {
        std::uint64_t frameBytes = 0;
        for (int index : {frame + 1, frame + 2}) {
            CacheEntry* e = cache.GetEntry(index);
            if (e)
                frameBytes += e->memSize;
        }
        perFrame = std::max(perFrame, frameBytes);
        peak = std::max(peak, cache.LoadedMemory());
        cache.OnPostRenderFrame();
    }
    cache.OnPostRender();
    return perFrame ? static_cast<double>(peak) / static_cast<double>(2 * perFrame) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    hostcore::Host::Get().Reset();
    // The host's status line is the host's cost; the host core's record of every change
    // is for tests.
    hostcore::Host::Get().SetRecordPromptEvents(false);
    const bool color = bench::ColorOutput(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReport report(color);
    benchmark::RunSpecifiedBenchmarks(&report);

    report.Ratio("load_vs_record_scan", "BM_LoadCache", "BM_RecordScan", "<= 1.5");
    report.Ratio("get_entry_vs_pread", "BM_GetEntry", "BM_PreadBlock", "<= 1.25");
    report.Ratio("grown_table_vs_sized_table", "BM_LoadGrownTable", "BM_LoadSizedTable", "<= 1.5");
    std::printf("memory bytes_per_entry %.1f  (goal <= 256, arrays not counted)\n",
                BytesPerEntry());
    std::printf("ratio render_peak_vs_two_frames %.3f  (goal <= 1)\n", RenderPeakVsTwoFrames());
    benchmark::Shutdown();
    return 0;
}
