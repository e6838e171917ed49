/*
 * Builds the benchmark cache files on first use and reuses them afterwards. CachePath derives a
 * name from the kind, grid, sample count and copy number, and writes the file only when that name
 * is missing. WriteGridCache writes the header, HEAD, each record with its block or a skipped gap,
 * and END_ into a ".part" file, then renames it, so a half-written file never carries the final
 * name. FrameFileSetPath applies the same check to the last file of a frame-file set.
 */
#include "BenchCaches.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "cachewriter/ByteBuilder.h"
#include "cachewriter/CacheWriter.h"
#include "cachewriter/WaveGenerator.h"
#include "host/TextConvert.h"

namespace bench {
namespace {

std::string& DataDirSetting() {
    // This local static starts from the build-time QS_BENCH_DATA_DIR and is replaced wholesale by
    // SetDataDir.
    static std::string dir = QS_BENCH_DATA_DIR;
    return dir;
}

std::filesystem::path FsPath(const std::string& utf8) {
    // Going through u8string makes std::filesystem treat the bytes as UTF-8 rather than decoding
    // them with the process locale.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

cachewriter::CacheDesc GridCacheDesc(int samples) {
    cachewriter::CacheDesc c;
    c.version = 6;
    c.fps = 30;
    c.steps = 1;
    c.startFrame = 0;
    // Frames are numbered from 0, so 2,000 samples end at frame 1999.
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
        // The grid has two triangles per cell: a 500 grid has 499 x 499 = 249,001 cells, which
        // gives 498,002 faces.
        s.overrides.numFaces = static_cast<std::uint32_t>(2 * (grid - 1) * (grid - 1));
    }
    return s;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // With the error_code overload, a path that cannot be checked reads as missing instead of
    // throwing.
    return std::filesystem::exists(FsPath(path), ec);
}

void WriteAll(std::ofstream& out, const std::vector<unsigned char>& bytes, std::uint64_t at) {
    // Every write seeks to its own offset, so a block that is never written leaves unwritten bytes
    // between two records.
    out.seekp(static_cast<std::streamoff>(at));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write the benchmark cache");
}

// Writes header, HEAD, every record (with its block or a hole) and END_ to `path`.
void WriteGridCache(const std::string& path, int grid, int samples, bool dense) {
    const cachewriter::CacheDesc desc = GridCacheDesc(samples);
    const std::string temp = path + ".part";
    std::ofstream out(FsPath(temp), std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot create " + temp);

    cachewriter::ByteBuilder head;
    head.Header(cachewriter::MakeFileHeader(desc.version, desc.version))
        .HeadChunk(hmf::HeadBody{desc.startFrame, desc.endFrame, desc.fps, desc.steps, 0, 0});
    WriteAll(out, head.Data(), 0);
    std::uint64_t at = head.Size();

    cachewriter::SampleDesc sample = GridSample(grid, 0, 0.0);
    for (int i = 0; i < samples; ++i) {
        // Only sample 0 carries the faces. From i == 1 on, the template refers to sample 0's
        // faces, and each iteration changes only its index and, when dense, its vertices.
        if (i == 1)
            sample = GridSample(grid, 1, 0.0);
        sample.index = i;
        if (dense && i > 0)
            sample.verts = cachewriter::WaveVerts(grid, double(i) / samples);
        cachewriter::ByteBuilder record;
        record.ChunkHeader(hmf::kTagFram).Record(cachewriter::MakeRecord(desc, sample));
        WriteAll(out, record.Data(), at);
        at += record.Size();
        // The block is built even when it will not be written, because its size sets where the
        // next record starts.
        std::vector<unsigned char> block = cachewriter::MakeBlock(desc, sample);
        if (dense || i == 0)
            WriteAll(out, block, at);
        at += block.size();  // a hole where nothing is written
    }
    cachewriter::ByteBuilder end;
    end.EndChunk();
    WriteAll(out, end.Data(), at);
    out.close();
    std::error_code ec;
    // The rename comes after close, so the final name appears only once every byte was written. A
    // failure becomes the exception below.
    std::filesystem::rename(FsPath(temp), FsPath(path), ec);
    if (ec)
        throw std::runtime_error("cannot rename " + temp);
}

std::string CacheName(const char* kind, int grid, int samples) {
    // "-2": the layout in which shared faces are counted by every record.
    return DataDir() + "/" + kind + "-2" + (grid == kGrid ? "" : "-grid" + std::to_string(grid)) +
           "-" + std::to_string(samples);
}

std::string CachePath(const char* kind, int grid, int samples, bool dense, int copy) {
    std::string path = CacheName(kind, grid, samples);
    // Copy 0 adds no suffix; copy 3 appends "-3" before ".hmf".
    if (copy)
        path.append("-").append(std::to_string(copy));
    path += ".hmf";
    // Only existence is checked: a file already at this name is reused whatever it holds.
    if (!Exists(path))
        WriteGridCache(path, grid, samples, dense);
    return path;
}

}  // namespace

const std::string& DataDir() {
    return DataDirSetting();
}

void SetDataDir(std::string dir) {
    DataDirSetting() = std::move(dir);
}

std::string SparseCachePath(int samples) {
    return CachePath("sparse", kGrid, samples, false, 0);
}

std::string DenseCachePath(int samples, int grid, int copy) {
    return CachePath("dense", grid, samples, true, copy);
}

std::string FrameFileSetPath(int samples, int grid) {
    // The trailing "-" ends the common prefix; FrameFilePath adds each sample's part to it.
    const std::string base = CacheName("frames", grid, samples) + "-";
    std::wstring wideBase;
    Utf8ToWide(base, wideBase);
    const std::string first = WideToUtf8(cachewriter::FrameFilePath(wideBase, 0));
    const std::string last = WideToUtf8(cachewriter::FrameFilePath(wideBase, samples - 1));
    // The last file is written last: when it is there, the set is whole.
    if (Exists(last))
        return first;
    cachewriter::CacheDesc desc = GridCacheDesc(samples);
    desc.multiFile = true;
    for (int i = 0; i < samples; ++i) {
        // Each sample takes the phase i/samples. GridSample gives sample 0 the faces and points
        // every other sample at them.
        desc.samples.push_back(GridSample(grid, i, double(i) / samples));
        desc.samples.back().index = i;
    }
    // An empty result from WriteFrameFiles is taken as a failed write.
    if (cachewriter::WriteFrameFiles(desc, wideBase).empty())
        throw std::runtime_error("cannot write the frame files " + base + "*");
    return first;
}

}  // namespace bench
