// Any bytes through the OBJ reader and the point-cache readers.
#include "ShotFuzzBody.h"

#include <memory>
#include <vector>

#include "cachefile/ByteSource.h"
#include "interchange/ObjReader.h"
#include "interchange/PointCacheReader.h"

void FuzzShotBytes(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> bytes(data, size);
    {
        // Each reader gets its own source over the same bytes, so the point-cache read starts at
        // byte 0 and not where the OBJ read stopped.
        MemorySource source(bytes);
        interchange::ObjMesh mesh;
        interchange::ReadObj(source, "fuzz.obj", mesh);
        interchange::ObjWarnings(mesh, "fuzz.obj");
    }
    MemorySource source(bytes);
    std::unique_ptr<interchange::PointCacheReader> reader;
    // Bytes that Open refuses end the input here.
    if (!interchange::PointCacheReader::Open(source, "fuzz.mdd", reader))
        return;
    std::vector<Point3> points;
    // The header's sample count drives the loop, which stops at the first sample that cannot be
    // read.
    for (std::uint32_t i = 0; i < reader->Header().samples; ++i)
        if (!reader->NextSample(points))
            return;
}
