#include "BenchCaches.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "cachewriter/ByteBuilder.h"
#include "cachewriter/CacheWriter.h"
#include "cachewriter/WaveGenerator.h"

namespace bench {
namespace {

cachewriter::CacheDesc GridCacheDesc(int samples) {
    cachewriter::CacheDesc c;
    c.version = 6;
    c.fps = 30;
    c.steps = 1;
    c.startFrame = 0;
    c.endFrame = samples - 1;
    return c;
}

// Sample `index`: its own vertices, the faces of sample 0.
cachewriter::SampleDesc GridSample(int grid, int index, double phase) {
    cachewriter::SampleDesc s;
    s.index = index;
    s.verts = cachewriter::WaveVerts(grid, phase);
    s.bounds = Box3(Point3(-50, -50, -5), Point3(50, 50, 5));
    if (index == 0) {
        s.faces = cachewriter::GridFaces(grid);
    } else {
        // The record counts the faces it shares: the sample is built with them.
        s.faceIndex = 0;
        s.overrides.numFaces = static_cast<std::uint32_t>(2 * (grid - 1) * (grid - 1));
    }
    return s;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

void WriteAll(int fd, const std::vector<unsigned char>& bytes, off_t at) {
    if (pwrite(fd, bytes.data(), bytes.size(), at) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("cannot write the benchmark cache");
}

// Writes header, HEAD, every record (with its block or a hole) and END_ to `path`.
void WriteGridCache(const std::string& path, int grid, int samples, bool dense) {
    const cachewriter::CacheDesc desc = GridCacheDesc(samples);
    const std::string temp = path + ".part";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + temp);

    cachewriter::ByteBuilder head;
    head.Header(cachewriter::MakeFileHeader(desc.version, desc.version))
        .HeadChunk(hmf::HeadBody{desc.startFrame, desc.endFrame, desc.fps, desc.steps, 0, 0});
    WriteAll(fd, head.Data(), 0);
    off_t at = static_cast<off_t>(head.Size());

    cachewriter::SampleDesc sample = GridSample(grid, 0, 0.0);
    for (int i = 0; i < samples; ++i) {
        if (i == 1)
            sample = GridSample(grid, 1, 0.0);
        sample.index = i;
        if (dense && i > 0)
            sample.verts = cachewriter::WaveVerts(grid, double(i) / samples);
        cachewriter::ByteBuilder record;
        record.ChunkHeader(hmf::kTagFram).Record(cachewriter::MakeRecord(desc, sample));
        WriteAll(fd, record.Data(), at);
        at += static_cast<off_t>(record.Size());
        std::vector<unsigned char> block = cachewriter::MakeBlock(desc, sample);
        if (dense || i == 0)
            WriteAll(fd, block, at);
        at += static_cast<off_t>(block.size());
    }
    cachewriter::ByteBuilder end;
    end.EndChunk();
    WriteAll(fd, end.Data(), at);
    ::close(fd);
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot rename " + temp);
}

std::string CachePath(const char* kind, int grid, int samples, bool dense) {
    // "-2": the layout in which shared faces are counted by every record.
    std::string path = std::string(QS_BENCH_DATA_DIR) + "/" + kind + "-2" +
                       (grid == kGrid ? "" : "-grid" + std::to_string(grid)) + "-" +
                       std::to_string(samples) + ".hmf";
    if (!Exists(path))
        WriteGridCache(path, grid, samples, dense);
    return path;
}

}  // namespace

std::string SparseCachePath(int samples) {
    return CachePath("sparse", kGrid, samples, false);
}
std::string DenseCachePath(int samples, int grid) {
    return CachePath("dense", grid, samples, true);
}

}  // namespace bench
