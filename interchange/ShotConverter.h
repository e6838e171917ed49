// Converts a shot handed over by another tool into a cache, written sample by sample through
// the project's writer: an OBJ (topology and texture coordinates) with a PC2 or MDD point
// cache (positions per sample), or a numbered OBJ sequence whose topology may change. Memory
// stays about one sample: topology that does not change is held and stored once, and each
// sample's positions are read just before they are written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ObjReader.h"
#include "ObjSequence.h"
#include "PointCacheReader.h"
#include "ReadStatus.h"
#include "SharedArrays.h"
#include "cachewriter/CacheWriter.h"

class BinaryOutFile;
class ByteSource;

namespace interchange {

// What the user gives; what is absent comes from the input where it states it, else the
// defaults below.
struct ConvertSettings {
    std::optional<int> fps;
    std::optional<std::int32_t> start;
    std::optional<int> steps;
    cachewriter::InfoTexts info;
};

constexpr int kDefaultFps = 30;

// The cache's layout, each value with where it came from ("the PC2 header", "--fps", ...).
struct CacheTiming {
    int fps = kDefaultFps;
    int steps = 1;
    std::int32_t startFrame = 0;
    std::int64_t samples = 0;
    std::string fpsFrom, stepsFrom, startFrom;

    std::int64_t Frames() const { return (samples + steps - 1) / steps; }
    std::int32_t EndFrame() const { return static_cast<std::int32_t>(startFrame + Frames() - 1); }
};

class ShotConverter {
public:
    ShotConverter();
    ~ShotConverter();

    // Told each warning (one line naming the file and place) and the samples written so far.
    std::function<void(const std::string&)> onWarning;
    std::function<void(std::int64_t done, std::int64_t total)> onProgress;

    // Reads the OBJ and the point cache's header and checks that they fit together.
    ReadStatus OpenPointCache(const std::string& objPath, const std::string& pointsPath,
                              const ConvertSettings& settings);
    // Finds the files of a sequence ("shot_####.obj"); each is read as it is written.
    ReadStatus OpenSequence(const std::string& pattern, const ConvertSettings& settings);

    const CacheTiming& Timing() const { return timing_; }
    // The files read once opened: the OBJ and the point cache, or every file of the sequence.
    std::vector<std::string> InputFiles() const;

    // Writes the cache into `out`; `outName` names it in messages.
    ReadStatus Write(std::unique_ptr<BinaryOutFile> out, const std::string& outName);

private:
    ReadStatus WritePointCache(cachewriter::CacheFileStream& stream, const std::string& outName);
    ReadStatus WriteSequence(cachewriter::CacheFileStream& stream, const std::string& outName);
    ReadStatus HoldLastFrame(cachewriter::CacheFileStream& stream, const std::string& outName,
                             const SharedArrays& shared);
    void Warn(const std::string& line) const;
    void Progress(std::int64_t done) const;

    CacheTiming timing_;
    cachewriter::CacheDesc cache_;
    ObjMesh topology_;
    std::string objName_;
    std::string pointsName_;
    std::unique_ptr<ByteSource> pointsFile_;
    std::unique_ptr<PointCacheReader> points_;
    std::vector<SequenceFile> sequence_;
};

}  // namespace interchange
