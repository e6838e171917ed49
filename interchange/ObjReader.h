// A reader for Wavefront OBJ meshes as other tools write them: vertex positions, texture
// coordinates and polygon faces, over any number of objects and groups in one file. Safe for
// untrusted input: every index is checked against what the file defines, every number must be
// finite, and a malformed statement fails with its file and line. Polygons of more than three
// vertices are triangulated as fans (the diagonals hidden) and counted for a warning.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ReadStatus.h"
#include "cachewriter/CacheWriter.h"
#include "host/Point3.h"

class ByteSource;

namespace interchange {

struct ObjMesh {
    std::vector<Point3> verts;
    std::vector<Point3> tverts;  // u, v, w; empty when no face names texture coordinates
    std::vector<cachewriter::FaceRecord> faces;
    std::vector<cachewriter::TVFaceRecord> tvFaces;  // one per face when tverts is not empty

    // For the warnings: polygons triangulated as fans, and the line of the first.
    std::int64_t fannedPolygons = 0;
    std::int64_t firstFannedLine = 0;
    // Faces that name no texture coordinates in a file where others do; they are given one
    // texture vertex at (0, 0) so that every face keeps its texture face.
    std::int64_t facesWithoutUVs = 0;
    std::int64_t firstFaceWithoutUVsLine = 0;
    // Statements that are not surfaces (lines, points, curves), left out.
    std::int64_t skippedElements = 0;
};

// Reads the whole mesh from `source`; `name` is the file as the user named it, for messages.
ReadStatus ReadObj(ByteSource& source, const std::string& name, ObjMesh& mesh);

// The warnings one line each, naming the file: fans, faces without texture coordinates,
// elements left out.
std::vector<std::string> ObjWarnings(const ObjMesh& mesh, const std::string& name);

}  // namespace interchange
