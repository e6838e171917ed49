// The host core's scene: its nodes and classes; opening, merging and saving scene files.
#include "host/core/Scene.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "host/BinaryFile.h"
#include "host/ClassDesc.h"
#include "host/INode.h"
#include "host/Notify.h"
#include "host/OutputFile.h"
#include "host/TextConvert.h"
#include "host/core/SceneFile.h"

namespace hostcore {

Scene::~Scene() {
    // Destroying the scene deletes every node. The registered class descriptors are only pointed
    // to, never deleted.
    Clear();
}

void Scene::RegisterClass(ClassDesc2* cd) {
    // A null descriptor and a repeat registration are both ignored.
    if (cd && std::find(classes_.begin(), classes_.end(), cd) == classes_.end())
        classes_.push_back(cd);
}

void Scene::UnregisterClass(ClassDesc2* cd) {
    classes_.erase(std::remove(classes_.begin(), classes_.end(), cd), classes_.end());
}

ClassDesc2* Scene::FindClass(SClass_ID superClass, Class_ID id) const {
    // The first descriptor registered with both ids matching wins.
    for (ClassDesc2* cd : classes_)
        if (cd->SuperClassID() == superClass && cd->ClassID() == id)
            return cd;
    return nullptr;
}

INode* Scene::CreateNode(Object* object, const std::wstring& name) {
    // The scene owns the node from here on; it is freed only through DeleteNode or Clear.
    auto* node = new INode(name);
    nodes_.push_back(node);
    node->SetObjectRef(object);
    return node;
}

void Scene::DeleteNode(INode* node) {
    auto it = std::find(nodes_.begin(), nodes_.end(), node);
    // A node the scene does not hold is left alone, so deleting it twice does nothing the second
    // time.
    if (it == nodes_.end())
        return;
    // The node is removed from the list before DeleteMe, so nodes_ never holds a freed pointer.
    nodes_.erase(it);
    node->DeleteMe();
}

void Scene::Clear() {
    // Each DeleteNode shrinks the list by one, so the loop ends once every node is gone.
    while (!nodes_.empty())
        DeleteNode(nodes_.back());
}

INode* Scene::FindNode(const std::wstring& name) const {
    for (INode* node : nodes_)
        if (name == node->GetName())
            return node;
    return nullptr;
}

std::vector<std::uint8_t> Scene::SaveBytes() {
    return WriteSceneFile(nodes_);
}

bool Scene::Save(const std::wstring& path, std::wstring& error) {
    const std::vector<std::uint8_t> bytes = SaveBytes();
    return WriteOutputFile(path, bytes, error);
}

namespace {

// ": <the system's reason>" for the last failed call, empty when it gave none.
std::wstring SystemReason() {
    std::wstring reason;
    // No reason is added when errno is 0 or the text cannot be converted.
    if (errno != 0 && Utf8ToWide(std::strerror(errno), reason))
        return L": " + reason;
    return {};
}

bool ReadWholeFile(const std::wstring& path, std::vector<std::uint8_t>& bytes,
                   std::wstring& error) {
    // errno is cleared before opening and again before reading, so the reason given belongs to
    // this step.
    errno = 0;
    std::unique_ptr<BinaryFile> file = BinaryFile::OpenRead(path);
    // A missing file is marked by size -1, so an unopened file and a negative size share one
    // message.
    const std::int64_t size = file ? file->Size() : -1;
    if (!file || size < 0) {
        error = path + L" could not be opened for reading" + SystemReason();
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    errno = 0;
    // A short read counts as failure; the whole file must arrive.
    if (file->Read(bytes.data(), bytes.size()) != bytes.size()) {
        error = path + L" could not be read" + SystemReason();
        return false;
    }
    return true;
}

}  // namespace

bool Scene::Open(const std::wstring& path, std::wstring& error) {
    std::vector<std::uint8_t> bytes;
    // Each step short-circuits. A read failure already names the path, and ReadNamed adds it for
    // parse errors.
    return ReadWholeFile(path, bytes, error) && ReadNamed(path, bytes, false, error);
}

bool Scene::ReadNamed(const std::wstring& path, const std::vector<std::uint8_t>& bytes, bool merge,
                      std::wstring& error) {
    if (Read(bytes.data(), bytes.size(), merge, error))
        return true;
    // For example, a parse error of "not a scene file" when opening becomes "<path> could not be
    // opened: not a scene file".
    error = path + L" could not be " + (merge ? L"merged: " : L"opened: ") + error;
    return false;
}

bool Scene::OpenBytes(const std::uint8_t* data, size_t size, std::wstring& error) {
    return Read(data, size, false, error);
}

bool Scene::Merge(const std::wstring& path, std::wstring& error) {
    std::vector<std::uint8_t> bytes;
    return ReadWholeFile(path, bytes, error) && ReadNamed(path, bytes, true, error);
}

bool Scene::MergeBytes(const std::uint8_t* data, size_t size, std::wstring& error) {
    return Read(data, size, true, error);
}

bool Scene::Read(const std::uint8_t* data, size_t size, bool merge, std::wstring& error) {
    SceneFileReader file(data, size);
    error = file.Read([this](SClass_ID super, Class_ID id) { return FindClass(super, id); });
    if (!error.empty())
        return false;
    // The old nodes are cleared only after the whole file parsed. A failed read returns above with
    // the scene untouched.
    if (!merge)
        Clear();
    for (INode* node : file.TakeNodes())
        nodes_.push_back(node);
    // Post-load callbacks run once the new nodes are in the scene, and the notification is sent
    // only after them.
    file.Finish();
    BroadcastNotification(merge ? NOTIFY_FILE_POST_MERGE : NOTIFY_FILE_POST_OPEN);
    return true;
}

}  // namespace hostcore
