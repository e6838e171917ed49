// Readers for point caches, the vertex positions of a mesh over time as other tools write them:
// Point Cache 2 (".pc2", little-endian, a header stating the start frame and the frames per
// sample) and MDD (".mdd", big-endian, a time in seconds for each frame). Safe for untrusted
// input: the header's counts are checked against the file's size before anything is
// allocated (a file of no points is refused: its samples would take no bytes, so nothing would
// bound their count), a sample is read only whole, and every position must be a finite number.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReadStatus.h"
#include "host/Point3.h"

class ByteSource;

namespace interchange {

enum class PointCacheKind { Pc2, Mdd };

// What a point cache states about its samples; what it does not state is absent.
struct PointCacheHeader {
    PointCacheKind kind = PointCacheKind::Pc2;
    std::uint32_t points = 0;
    std::uint32_t samples = 0;
    std::optional<double> startFrame;        // PC2
    std::optional<double> framesPerSample;   // PC2: 1 for a sample per frame, 0.5 for two
    std::optional<double> startSeconds;      // MDD: the first sample's time
    std::optional<double> secondsPerSample;  // MDD: from the first and last sample's times
    std::uint64_t trailingBytes = 0;         // after the last sample, not read
};

class PointCacheReader {
public:
    // Reads and checks the header. `source` is borrowed; `name` is the file as the user named
    // it, for messages. A file that starts with the PC2 signature is PC2; anything else is
    // MDD when `name` ends in ".mdd".
    static ReadStatus Open(ByteSource& source, const std::string& name,
                           std::unique_ptr<PointCacheReader>& reader);

    const PointCacheHeader& Header() const { return header_; }
    // The next sample's positions; an error names the sample and point that cannot be read.
    ReadStatus NextSample(std::vector<Point3>& points);

private:
    PointCacheReader(ByteSource& source, std::string name, PointCacheHeader header);
    static ReadStatus OpenPc2(ByteSource& source, const std::string& name,
                              PointCacheHeader& header);
    static ReadStatus OpenMdd(ByteSource& source, const std::string& name,
                              PointCacheHeader& header);

    ByteSource& source_;
    std::string name_;
    PointCacheHeader header_;
    std::int64_t next_ = 0;
    std::vector<unsigned char> bytes_;
};

}  // namespace interchange
