// The host core's scene: the nodes it owns, the plug-in classes it knows, and the scene
// file it writes and reads. A scene file holds the nodes (name, selection, frozen state,
// transforms, the object each shows) and every reference target they reach (class id, the
// target's own chunks, its references); a parameter block saves its values, keys and node
// tables. Reading is all or nothing: a file that is short, malformed, names a class the host
// does not know or refers to something it does not hold fails with a message and leaves the
// scene as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Reference.h"

class ClassDesc2;
class INode;
class Object;

namespace hostcore {

class Scene {
public:
    Scene() = default;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // --- classes the host can create by id when it reads a scene ---
    void RegisterClass(ClassDesc2* cd);
    void UnregisterClass(ClassDesc2* cd);
    ClassDesc2* FindClass(SClass_ID superClass, Class_ID id) const;

    // --- nodes ---
    // A new node showing `object` (may be null).
    INode* CreateNode(Object* object, const std::wstring& name);
    // Deletes the node: node tables forget it, and its object goes when nothing else shows it.
    void DeleteNode(INode* node);
    // Deletes every node.
    void Clear();
    const std::vector<INode*>& Nodes() const { return nodes_; }
    INode* FindNode(const std::wstring& name) const;

    // --- scene files ---
    // The whole scene as file bytes.
    std::vector<std::uint8_t> SaveBytes();
    // Written whole through an OutputFile, or not at all; false with `error` set ("<path> could
    // not be written: <reason>") when the file cannot be written.
    bool Save(const std::wstring& path, std::wstring& error);
    // Replaces the scene with the file's, runs the post-load callbacks and sends the
    // scene-opened notification. False with `error` set (naming the file and why), the scene
    // unchanged, when the file cannot be read.
    bool Open(const std::wstring& path, std::wstring& error);
    bool OpenBytes(const std::uint8_t* data, size_t size, std::wstring& error);
    // Adds the file's nodes to the scene, then the post-load callbacks and the merge
    // notification.
    bool Merge(const std::wstring& path, std::wstring& error);
    bool MergeBytes(const std::uint8_t* data, size_t size, std::wstring& error);

private:
    bool Read(const std::uint8_t* data, size_t size, bool merge, std::wstring& error);
    // Read, with the file's name in the error.
    bool ReadNamed(const std::wstring& path, const std::vector<std::uint8_t>& bytes, bool merge,
                   std::wstring& error);

    std::vector<INode*> nodes_;
    std::vector<ClassDesc2*> classes_;
};

}  // namespace hostcore
