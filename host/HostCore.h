// The host core as the SDK surface's own code reaches it: what the surface's classes ask of the
// one host of the process (whether a mesh resize is to fail, that an object's mesh was drawn,
// the folders to search for a file that moved). The core (host/core/Host.h) answers it; library
// code never includes this header.
#pragma once

#include <string>
#include <vector>

#include "Time.h"

class INode;

namespace hostcore {

// The arrays of a host mesh, to name the one whose next resize should fail.
enum class MeshArray { Any, Verts, Faces, TVerts, TVFaces };

class HostCore {
public:
    // Asked by every resize of a mesh array to a non-zero count: true when this one is to fail.
    virtual bool TakeMeshResizeFailure(MeshArray which) = 0;
    // Told of every viewport draw of an object's mesh.
    virtual void RecordMeshDraw(const void* object, INode* node, TimeValue t) = 0;
    // Folders the file-resolution manager searches for a file that moved.
    virtual const std::vector<std::wstring>& AssetFolders() const = 0;

protected:
    ~HostCore() = default;
};

// The process's host core.
HostCore& Core();

}  // namespace hostcore
