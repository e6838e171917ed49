// From the load of the file to the first built mesh, the module loaded beforehand (a scene
// opened in a running host), against the plain reads of the same bytes:
//
//   ratio first_frame_vs_warm_read_copy_{40k,250k,1m} / open, read the header, every record
//                                                   and the first sample's block, copy it into
//                                                   a mesh-sized array, all into memory mapped
//                                                   and touched before                  (<= 3)
//   ratio first_frame_vs_fresh_read_copy_{40k,250k,1m} / the same into fresh allocations
//                                                   (shown)
//
// 40k (a 200 x 200 grid) is a mid-size mesh whose arrays are each under a large page: the size
// at which fresh memory costs the most per vertex.
#include <cstring>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>
#include <vector>

#include "Alternation.h"
#include "BenchCaches.h"
#include "PlainFile.h"
#include "PlayCases.h"
#include "PlaySides.h"
#include "cachefile/Format.h"

namespace bench {
namespace {

constexpr std::uint32_t kRecordRead = hmf::kChunkHeaderSize + hmf::kRecordSize;

struct FirstFrameSize {
    const char* name;
    int grid;
    int samples;
};
// Only the first sample is read; the 250k and 1m caches are the steady cases' own.
constexpr FirstFrameSize kFirstFrameSizes[] = {
    {"40k", 200, 40},
    {kPlaySizes[0].name, kPlaySizes[0].grid, kPlaySizes[0].samples},
    {kPlaySizes[1].name, kPlaySizes[1].grid, kPlaySizes[1].samples}};

// The heap's free memory given back to the system: the next round's allocations meet fresh
// pages, as a scene opened in a host that has not yet played meshes of this size does (else a
// mid-size mesh's arrays would reuse the previous round's pages and only the first round would
// pay for them).
void ReturnFreeHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

double PlayFirstFrame(const std::string& path) {
    ReturnFreeHeap();
    ModulePlayer player({path});
    if (!player.Open())
        return -1.0;
    quillstream::EvalSession& session = player.Session();
    if (!session.Evaluate(0).built)
        return -1.0;
    return session.LoadSeconds() + session.FrameEvalSeconds().back();
}

// The reads a load and a first frame cannot do without, into the buffers given.
bool ReadFirstFrame(const SampleTable& table, unsigned char* start, unsigned char* record,
                    unsigned char* block, unsigned char* mesh) {
    PlainFile file(table.samples.front().path);
    const SampleSpan& first = table.samples.front();
    if (!file.Ok() || !file.ReadAt(0, start, static_cast<std::uint32_t>(table.startBytes)))
        return false;
    for (const SampleSpan& s : table.samples)
        if (!file.ReadAt(s.chunk, record, kRecordRead))
            return false;
    if (!file.ReadAt(first.offset, block, first.bytes))
        return false;
    std::memcpy(mesh, block, first.bytes);
    return true;
}

class WarmBuffers {
public:
    explicit WarmBuffers(const SampleTable& table)
        : start_(table.startBytes, 1),
          record_(kRecordRead, 1),
          block_(table.samples.front().bytes, 1),
          mesh_(table.samples.front().bytes, 1) {}
    double Round(const SampleTable& table) {
        const double start = Now();
        if (!ReadFirstFrame(table, start_.data(), record_.data(), block_.data(), mesh_.data()))
            return -1.0;
        return SecondsSince(start);
    }

private:
    std::vector<unsigned char> start_, record_, block_, mesh_;
};

double FreshRound(const SampleTable& table) {
    ReturnFreeHeap();
    const double started = Now();
    std::unique_ptr<unsigned char[]> start(new unsigned char[table.startBytes]);
    std::unique_ptr<unsigned char[]> record(new unsigned char[kRecordRead]);
    std::unique_ptr<unsigned char[]> block(new unsigned char[table.samples.front().bytes]);
    std::unique_ptr<unsigned char[]> mesh(new unsigned char[table.samples.front().bytes]);
    if (!ReadFirstFrame(table, start.get(), record.get(), block.get(), mesh.get()))
        return -1.0;
    const double seconds = SecondsSince(started);
    // Freed after the clock stops: the playback side keeps what it read.
    return seconds;
}

}  // namespace

double ModuleFirstFrame(const std::string& path) {
    return PlayFirstFrame(path);
}

double PlainFirstFrame(const SampleTable& table) {
    WarmBuffers buffers(table);
    return buffers.Round(table);
}

void RunFirstFrameCases() {
    for (const FirstFrameSize& size : kFirstFrameSizes) {
        const std::string warm = std::string("first_frame_vs_warm_read_copy_") + size.name;
        const std::string fresh = std::string("first_frame_vs_fresh_read_copy_") + size.name;
        if (!Selected(warm) && !Selected(fresh))
            continue;
        const std::string path = DenseCachePath(size.samples, size.grid);
        SampleTable table;
        std::string error;
        if (!ReadSampleTable(path, table, error)) {
            PrintSkip(warm, error);
            continue;
        }
        WarmBuffers buffers(table);
        // The file in the page cache first.
        PlayFirstFrame(path);
        buffers.Round(table);
        CompareAlternately({warm, "<= 3", [&] { return PlayFirstFrame(path); },
                            [&] { return buffers.Round(table); }});
        CompareAlternately({fresh, "about 1", [&] { return PlayFirstFrame(path); },
                            [&] { return FreshRound(table); }});
    }
}

}  // namespace bench
