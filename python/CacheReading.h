// `quillstream.open`: a cache file read through the library's own reader (the file summary and
// the cache holder with its on-demand reads), its samples handed out as NumPy arrays with
// shared arrays resolved. Reading a sample holds its arrays only while they are copied out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/numpy.h>

#include "cachefile/Format.h"

class CacheHolder;

namespace qspy {

// The values of `quillstream info --json`, typed; unknown values are None.
struct Summary {
    std::string frames, size, version, meshName, artist, project, notes;
    bool valid = false;
    std::optional<int> formatVersion, readerVersion;
    std::optional<bool> multiFile;
    std::optional<std::int64_t> startFrame, endFrame, fps, steps, samples;
    std::int64_t bytes = -1;
    // The same under the JSON's own names, as a dict.
    pybind11::dict ToDict() const;
};

// The summary of the file at `path` (whatever it holds); Error when it cannot be opened.
Summary Summarise(const std::filesystem::path& path);

// One sample, or one mesh the plug-in built: the arrays, the box and where it stands in time.
struct SampleArrays {
    // float32 vertices, uvs and bounds, int32 faces and uvFaces; None when not asked for.
    pybind11::object vertices, uvs, bounds;
    pybind11::object faces, uvFaces;
};

struct Sample : SampleArrays {
    int index = 0;
    std::int64_t time = 0;  // ticks (4800 a second) from the cache's start
    double frame = 0.0;     // in the cache's own frames
};

class Cache {
public:
    // `listed`: the cache counts as open for the writer's refusal to write over a cache being
    // read (a player's own reader does not: the player reads the file as the plug-in does).
    explicit Cache(const std::filesystem::path& path, bool listed = true);
    ~Cache();

    const Summary& Info() const { return summary_; }
    const std::string& Path() const { return path_; }
    int SampleCount() const;
    int Frames() const;
    int Fps() const;
    int Steps() const;
    std::int64_t StartFrame() const { return startFrame_; }
    bool MultiFile() const;
    // Each sample's time in ticks from the cache's start, as the reader places it.
    pybind11::array_t<std::int64_t> SampleTimes() const;
    // Sample `index` (negative counts from the end); an Error that is also an IndexError
    // outside, Error when unreadable. Only the arrays named in `arrays` (all when empty) are
    // read; the vertices go into `out` when it is an array.
    Sample Read(pybind11::handle index, pybind11::handle out = pybind11::none(),
                const std::vector<std::string>& arrays = {});
    void Close();
    bool Closed() const { return !holder_; }

    // What a sample shows its positions on: the sample that holds its faces and the counts.
    struct Topology {
        int faceSource = -1;
        std::uint32_t faces = 0;
        std::uint32_t vertices = 0;
        bool operator==(const Topology&) const = default;
    };
    // Sample `index`'s topology; none outside the table or for a sample not in the file.
    std::optional<Topology> TopologyOf(int index) const;
    // Reads the positions of sample `index` from the file straight into `into` (`count`
    // points), not through a block of the cache. False, `into` as it was, when the sample has
    // no positions of its own, is held in memory, is of a multi-file set, has another count or
    // cannot be read (a file changed while it is read may leave part of it written).
    bool ReadPositions(int index, Point3* into, size_t count);
    // Whether a cache open in this process (and not closed) is the file at `path` (the same
    // file by identity, whatever the spelling).
    static bool OpenAt(const std::filesystem::path& path);

private:
    static std::vector<const Cache*>& OpenCaches();
    CacheHolder& Holder() const;
    Sample ReadEntry(int index, pybind11::handle out, const bool want[4]);
    bool OwnsPositions(int index) const;
    void ReadVerticesInto(int index, pybind11::handle out);

    std::string path_;
    std::filesystem::path file_;  // as opened, for comparing identities
    bool listed_ = true;
    Summary summary_;
    std::int64_t startFrame_ = 0;
    std::unique_ptr<CacheHolder> holder_;
    // The last topology handed out, by the entry that holds it and its count: samples that
    // share it get the same read-only array, not a copy.
    struct Shared {
        int source = -1;
        std::uint32_t count = 0;
        std::uint64_t limit = 0;  // one more than the largest index it holds
        pybind11::object array;
    };
    Shared faces_, uvFaces_, uvs_;
};

}  // namespace qspy
