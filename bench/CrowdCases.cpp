// A crowd: 400 objects of 2,500 vertices (a 50 x 50 grid), every object built every frame for
// 100 frames, against the plain loop over the same samples:
//
//   ratio crowd_vs_read_copy          each object on a cache of its own           (<= 1.5)
//   ratio crowd_shared_vs_read_copy   20 caches, 20 objects on each: the loop reads
//                                     each cache's sample once and copies it into
//                                     the meshes of its 20 objects
//   memory bytes_per_object           heap per object beyond the samples it holds
//                                     and its mesh's arrays (aim < 16 KB; glibc only)
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Alternation.h"
#include "BenchCaches.h"
#include "HeapInUse.h"
#include "PlainFile.h"
#include "PlayCases.h"
#include "PlaySides.h"
#include "host/Mesh.h"

namespace bench {
namespace {

constexpr int kObjects = 400;
constexpr int kSharedCaches = 20;
constexpr int kCrowdGrid = 50;
constexpr int kCrowdSamples = 100;
constexpr int kCrowdFrames = 100;

struct CrowdCache {
    SampleTable table;
    std::unique_ptr<PlainFile> file;
};

// Each cache read once a frame and copied into the meshes of the objects on it.
class CrowdLoop {
public:
    CrowdLoop(std::vector<CrowdCache>& caches, int objects)
        : caches_(caches), perCache_(objects / static_cast<int>(caches.size())) {
        const std::uint32_t bytes = caches.front().table.samples.back().bytes;
        buffer_.assign(bytes, 1);
        meshes_.assign(static_cast<size_t>(objects), std::vector<unsigned char>(bytes, 1));
    }
    double Round(const FrameOrder& frames) {
        const double start = Now();
        for (int f : frames) {
            size_t object = 0;
            for (CrowdCache& c : caches_) {
                const SampleSpan& s = c.table.samples[static_cast<size_t>(f)];
                if (!c.file->ReadAt(s.offset, buffer_.data(), s.bytes))
                    return -1.0;
                for (int k = 0; k < perCache_; ++k)
                    std::memcpy(meshes_[object++].data(), buffer_.data(), s.bytes);
            }
        }
        return SecondsSince(start) / static_cast<double>(frames.size());
    }

private:
    std::vector<CrowdCache>& caches_;
    int perCache_;
    std::vector<unsigned char> buffer_;
    std::vector<std::vector<unsigned char>> meshes_;
};

// The files of `objects` objects on `caches` caches: object i plays cache i % caches.
std::vector<std::string> CrowdFiles(int objects, int caches) {
    std::vector<std::string> files;
    for (int i = 0; i < objects; ++i)
        files.push_back(DenseCachePath(kCrowdSamples, kCrowdGrid, i % caches));
    return files;
}

bool OpenCaches(int count, std::vector<CrowdCache>& caches, std::string& error) {
    caches.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        CrowdCache& c = caches[static_cast<size_t>(i)];
        const std::string path = DenseCachePath(kCrowdSamples, kCrowdGrid, i);
        if (!ReadSampleTable(path, c.table, error))
            return false;
        c.file = std::make_unique<PlainFile>(path);
        if (!c.file->Ok()) {
            error = path + " cannot be opened";
            return false;
        }
    }
    return true;
}

void CompareCrowd(const std::string& name, int caches) {
    std::vector<CrowdCache> plain;
    std::string error;
    if (!OpenCaches(caches, plain, error)) {
        PrintSkip(name, error);
        return;
    }
    ModulePlayer player(CrowdFiles(kObjects, caches));
    if (!player.Open())
        return;
    CrowdLoop loop(plain, kObjects);
    const FrameOrder frames = ForwardFrames(kCrowdSamples, kCrowdFrames);
    player.Play(frames);
    loop.Round(frames);
    CompareAlternately(
        {name, "<= 1.5", [&] { return player.Play(frames); }, [&] { return loop.Round(frames); }});
}

#if defined(QS_BENCH_HEAP_IN_USE)
std::uint64_t MeshArrayBytes(const Mesh& mesh) {
    return std::uint64_t{static_cast<std::uint64_t>(mesh.getNumVerts())} * sizeof(Point3) +
           std::uint64_t{static_cast<std::uint64_t>(mesh.getNumFaces())} * sizeof(MeshFace) +
           std::uint64_t{static_cast<std::uint64_t>(mesh.getNumTVerts())} * sizeof(Point3) +
           std::uint64_t{static_cast<std::uint64_t>(mesh.getNumTVFaces())} * sizeof(TVFace);
}

// Heap held by a scene of `objects` objects on `caches` caches after a rendered frame, beyond
// the heap before, less the samples still held and the meshes' arrays.
double CrowdHeap(int objects, int caches) {
    TrimHeap();
    const double before = bench::HeapInUse();
    ModulePlayer player(CrowdFiles(objects, caches));
    if (!player.Open() || player.Play({1}) < 0)
        return -1.0;
    quillstream::EvalSession& session = player.Session();
    return bench::HeapInUse() - before - static_cast<double>(session.LoadedMemory()) -
           static_cast<double>(MeshArrayBytes(session.EvalMesh())) * objects;
}

void PrintBytesPerObject(const std::string& name, int caches) {
    const double one = CrowdHeap(1, 1);
    const double crowd = CrowdHeap(kObjects, caches);
    if (one < 0 || crowd < 0) {
        PrintSkip(name, "the crowd could not be played");
        return;
    }
    PrintMemory(name, (crowd - one) / (kObjects - 1), "< 16384");
}
#else
void PrintBytesPerObject(const std::string& name, int) {
    PrintSkip(name, "this C library does not tell the heap in use");
}
#endif

}  // namespace

void RunCrowdCases() {
    if (Selected("crowd_vs_read_copy"))
        CompareCrowd("crowd_vs_read_copy", kObjects);
    if (Selected("crowd_shared_vs_read_copy"))
        CompareCrowd("crowd_shared_vs_read_copy", kSharedCaches);
    if (Selected("bytes_per_object")) {
        PrintBytesPerObject("bytes_per_object", kObjects);
        PrintBytesPerObject("bytes_per_object_shared", kSharedCaches);
    }
}

}  // namespace bench
