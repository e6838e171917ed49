// What eval and play report about one evaluated scene time: the times, the entry, the mesh's
// counts, box and content hashes, as a JSON object or as text.
#pragma once

#include <cstdint>
#include <string>

#include "host/Box3.h"
#include "host/Time.h"

class Mesh;

namespace quillstream {

// FNV-1a, 64-bit, over bytes fed in order.
class Fnv1a64 {
public:
    static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
    static constexpr std::uint64_t kPrime = 0x100000001b3ull;

    void AddByte(unsigned char b) { hash_ = (hash_ ^ b) * kPrime; }
    // Four bytes, least significant first.
    void AddU32(std::uint32_t v);
    void AddFloat(float f);
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = kOffsetBasis;
};

// The hashes of the mesh's arrays, over their little-endian bytes: vertices and texture
// vertices 12 bytes each, faces 20 (three indices, smoothing group, flags), texture faces 12.
struct MeshHashes {
    std::uint64_t verts = Fnv1a64::kOffsetBasis;
    std::uint64_t faces = Fnv1a64::kOffsetBasis;
    std::uint64_t tverts = Fnv1a64::kOffsetBasis;
    std::uint64_t tvFaces = Fnv1a64::kOffsetBasis;
};
MeshHashes HashMesh(const Mesh& mesh);

// 16 lower-case hex digits.
std::string HashText(std::uint64_t hash);
// The shortest text that reads back as the same float ("nan", "inf" and "-inf" for the others).
std::string FloatText(float f);
// As FloatText, with null for a value that is not a finite number.
std::string JsonFloat(float f);
// "(x, y, z)".
std::string PointText(const Point3& p);
// A time in ticks, "-infinity" and "infinity" for the host's infinite ends.
std::string TimeText(TimeValue t);
// The shortest text that reads back as the same double.
std::string DoubleText(double d);

struct FrameReport {
    TimeValue sceneTime = 0;
    TimeValue cacheTime = 0;
    // The entry the cache time maps to (negative or past the end: none).
    std::int32_t index = -1;
    // The index lies in the cache: the time shows a sample (not hidden before or after it).
    bool shows = false;
    // The mesh was filled from that entry's sample.
    bool built = false;
    Interval validity = NEVER;
    int numVerts = 0;
    int numFaces = 0;
    int numTVerts = 0;
    Box3 bounds;
    // The hashes were computed (they cost more than the build itself on large meshes).
    bool hashed = false;
    MeshHashes hashes;
    // The update rebuilt the faces (the mesh's topology cache was invalidated), the vertices
    // (its geometry cache was, or the topology cache, which drops it too).
    bool facesChanged = false;
    bool vertsChanged = false;

    // A sample the time shows could not be built: a fault, not a frame hidden by the cache's
    // range.
    bool Failed() const { return shows && !built; }
};

// The report as one JSON object on one line: the eval fields, then "changed" when
// `withChanged`, then "verts" when `verts` is given.
std::string FrameJson(const FrameReport& report, bool withChanged, const Mesh* verts);

}  // namespace quillstream
