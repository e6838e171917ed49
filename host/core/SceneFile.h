// The scene file: the nodes (name, selection, frozen state, transforms, the object shown) and
// every reference target they reach (class, own data, references), written from a scene's
// nodes and read back all or nothing: a file that is short, malformed, or names a class the
// host does not know leaves no node and no object behind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ClassDesc.h"

class INode;

namespace hostcore {

// The scene's nodes and every target they reach, as the file's bytes.
std::vector<std::uint8_t> WriteSceneFile(const std::vector<INode*>& nodes);

// The class the host creates for a super class and class id; null for one it does not know.
using SceneClassLookup = std::function<ClassDesc2*(SClass_ID, Class_ID)>;

// One read of a scene file's bytes (which must outlive it).
class SceneFileReader {
public:
    SceneFileReader(const std::uint8_t* data, size_t size);
    ~SceneFileReader();
    SceneFileReader(const SceneFileReader&) = delete;
    SceneFileReader& operator=(const SceneFileReader&) = delete;

    // Reads every node and target; an empty text on success, else what was wrong (and then
    // nothing read is kept).
    std::wstring Read(const SceneClassLookup& findClass);
    // The nodes read, each showing its object; the caller owns them.
    std::vector<INode*> TakeNodes();
    // Runs the post-load callbacks the objects registered (lower priorities first), then lets
    // go of the targets that no node or object references.
    void Finish();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace hostcore
