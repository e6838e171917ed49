// Scenes saved and opened again: the objects play the same meshes, their keys and node tables
// come back, post-load work runs once the whole scene is read, and a scene file that is short
// or malformed fails cleanly, leaving the scene as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/Notify.h"
#include "host/TextConvert.h"
#include "host/core/Scene.h"
#include "plugin/ZirudadaVozaraClassDesc.h"
#include "registry/CacheRegistry.h"
#include "tests/support/TestObject.h"
#include "tests/support/TestRegistry.h"

namespace {

// The mesh's vertex positions, as plain numbers.
std::vector<float> Positions(const Mesh& mesh) {
    // Treats the vertex buffer as packed triples of floats, three per vertex. A null buffer gives
    // an empty vector, so two meshes without vertices compare equal.
    const float* p = reinterpret_cast<const float*>(mesh.getVertPtr());
    return p ? std::vector<float>(p, p + 3 * mesh.getNumVerts()) : std::vector<float>{};
}

ZirudadaVozaraObject* ObjectOf(INode* node) {
    // Yields nullptr for a null node, and dynamic_cast yields nullptr for a node whose object is
    // of another class.
    return node ? dynamic_cast<ZirudadaVozaraObject*>(node->GetObjectRef()) : nullptr;
}

class SceneTest : public qs_test::RegistryTest {
protected:
    // The class is registered before any scene is built, so that Create and scene loading can
    // resolve it. Count listens to both post-open and post-merge, so tests can check which one
    // fired and how often.
    void SetUp() override {
        RegistryTest::SetUp();
        scene().RegisterClass(GetZirudadaVozaraDesc());
        RegisterNotification(&SceneTest::Count, this, NOTIFY_FILE_POST_OPEN);
        RegisterNotification(&SceneTest::Count, this, NOTIFY_FILE_POST_MERGE);
    }
    void TearDown() override {
        UnRegisterNotification(&SceneTest::Count, this, NOTIFY_FILE_POST_OPEN);
        UnRegisterNotification(&SceneTest::Count, this, NOTIFY_FILE_POST_MERGE);
        // The scene is cleared before the class is unregistered.
        scene().Clear();
        scene().UnregisterClass(GetZirudadaVozaraDesc());
        RegistryTest::TearDown();
    }
    // Static so it can serve as a plain callback. self is the fixture pointer given at
    // registration, and each call appends the notification's code.
    static void Count(void* self, NotifyInfo* info) {
        static_cast<SceneTest*>(self)->codes.push_back(info->intcode);
    }
    hostcore::Scene& scene() { return host().GetScene(); }

    // A scene of two objects on one cache, one with a keyed speed, a node table and a
    // selected, frozen node; then every node's mesh at a few times.
    std::wstring BuildScene() {
        const std::wstring path = qs_test::ScratchPath(L"scene-cache.hmf");
        // Both objects point at this one file, so after loading they should share one cache in the
        // registry.
        EXPECT_TRUE(cachewriter::WriteCacheFile(qs_test::TriangleCache(12, 2), path));
        for (const wchar_t* name : {L"Cloth01", L"Cloth02"}) {
            auto* o = dynamic_cast<ZirudadaVozaraObject*>(
                static_cast<Animatable*>(GetZirudadaVozaraDesc()->Create(FALSE)));
            INode* node = scene().CreateNode(o, name);
            o->ParamBlock()->SetValue(pb_filename, 0, path.c_str());
            o->UpdateFile();
            (void)node;
        }
        // Nodes() is in creation order, so index 1 is Cloth02.
        INode* second = scene().Nodes()[1];
        IParamBlock2* pb = ObjectOf(second)->ParamBlock();
        pb->SetValue(pb_timeType, 0, 2);
        // Two keys, at times 0 and 3200, give the frameScale controller the two keys that the
        // reopened scene must still have.
        pb->SetKey(pb_frameScale, 0, 1.0f);
        pb->SetKey(pb_frameScale, 3200, 2.0f);
        pb->SetValue(pb_interpolateRender, 0, 1);
        // Cloth02's node table points at Cloth01, a cross-node reference that saving and opening
        // must restore.
        pb->Append(pb_nodeList, scene().Nodes()[0]);
        second->SetSelected(true);
        second->SetFrozen(true);
        return path;
    }
    // Builds each node's mesh at four times between RenderBegin and RenderEnd. Results go node by
    // node, then time by time, so comparing two results also checks node order.
    std::vector<std::vector<float>> Meshes() {
        std::vector<std::vector<float>> meshes;
        for (INode* node : scene().Nodes())
            for (TimeValue t : {0, 1000, 2500, 4000}) {
                ZirudadaVozaraObject* o = ObjectOf(node);
                o->RenderBegin(t);
                o->BuildMesh(t);
                meshes.push_back(Positions(o->mesh));
                o->RenderEnd(t);
            }
        return meshes;
    }

    std::vector<int> codes;
};

TEST_F(SceneTest, ASavedSceneOpensToTheSameMeshes) {
    const std::wstring cache = BuildScene();
    const std::vector<std::vector<float>> before = Meshes();
    const std::vector<std::uint8_t> bytes = scene().SaveBytes();

    std::wstring error;
    // OpenBytes replaces the current scene; on failure, error holds the reason, converted here for
    // the message.
    ASSERT_TRUE(scene().OpenBytes(bytes.data(), bytes.size(), error)) << WideToUtf8(error);
    // Exactly one notification, post-open, and none for merge.
    EXPECT_EQ(codes, std::vector<int>{NOTIFY_FILE_POST_OPEN});
    ASSERT_EQ(scene().Nodes().size(), 2u);
    INode* second = scene().Nodes()[1];
    EXPECT_STREQ(second->GetName(), L"Cloth02");
    EXPECT_TRUE(second->Selected());
    EXPECT_TRUE(second->IsFrozen());
    IParamBlock2* pb = ObjectOf(second)->ParamBlock();
    EXPECT_STREQ(pb->GetStr(pb_filename), cache.c_str());
    EXPECT_EQ(pb->GetController(pb_frameScale)->NumKeys(), 2);
    ASSERT_EQ(pb->Count(pb_nodeList), 1);
    // The table must point at the reopened scene's first node, not at a node of the scene that was
    // replaced.
    EXPECT_EQ(pb->GetINode(pb_nodeList, 0, 0), scene().Nodes()[0]);
    // The after-load work ran: both objects play the one cache they share.
    EXPECT_EQ(registry().GetCache(&ObjectOf(scene().Nodes()[0])->GetCacheLink()),
              registry().GetCache(&ObjectOf(second)->GetCacheLink()));
    EXPECT_EQ(Meshes(), before);
    EXPECT_EQ(registry().Links().Count(), 2) << "the old scene's objects are gone";
}

TEST_F(SceneTest, MergeAddsTheNodesAndSaysSo) {
    BuildScene();
    const std::vector<std::uint8_t> bytes = scene().SaveBytes();
    std::wstring error;
    // A merge keeps the current two nodes and adds the saved two, sending only post-merge.
    ASSERT_TRUE(scene().MergeBytes(bytes.data(), bytes.size(), error));
    EXPECT_EQ(scene().Nodes().size(), 4u);
    EXPECT_EQ(codes, std::vector<int>{NOTIFY_FILE_POST_MERGE});
}

TEST_F(SceneTest, DeletingANodeEmptiesItFromNodeTables) {
    BuildScene();
    IParamBlock2* pb = ObjectOf(scene().Nodes()[1])->ParamBlock();
    ASSERT_EQ(pb->Count(pb_nodeList), 1);
    // Deleting Cloth01 must drop it from Cloth02's node table and unregister its object's cache
    // link.
    scene().DeleteNode(scene().Nodes()[0]);
    EXPECT_EQ(pb->Count(pb_nodeList), 0);
    EXPECT_EQ(registry().Links().Count(), 1) << "the node's object went with it";
}

TEST_F(SceneTest, ABrokenSceneFailsAndLeavesTheSceneAsItWas) {
    BuildScene();
    const std::vector<std::uint8_t> good = scene().SaveBytes();
    const std::vector<std::vector<float>> before = Meshes();

    // Copies the good bytes and overwrites them at offset at; the caller keeps at plus the patch
    // length within the buffer.
    auto patched = [&](size_t at, std::vector<std::uint8_t> with) {
        std::vector<std::uint8_t> b = good;
        std::memcpy(b.data() + at, with.data(), with.size());
        return b;
    };
    // Where the first node's chunk header lies: magic, version, NODES header.
    const size_t nodeHeader = 8 + 4 + 6;
    std::vector<std::uint8_t> unknownClass = good;
    {
        // The class id of the first target: after the TARGETS, TARGET and HEADER headers.
        const std::uint8_t id[] = {0x00, 0x02};
        // Finds the first 0x00 0x02 pair; the three 6-byte headers that follow it lead to the
        // header data.
        auto it = std::search(unknownClass.begin(), unknownClass.end(), id, id + 2);
        ASSERT_NE(it, unknownClass.end());
        const size_t headerData = static_cast<size_t>(it - unknownClass.begin()) + 6 + 6 + 6;
        // XOR with 0x55 changes byte 4 of the header data, so that the class id no longer matches
        // any registered class.
        unknownClass[headerData + 4] ^= 0x55;
    }
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not a scene", patched(0, {'X'})},
        {"another version", patched(8, {9})},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"a chunk longer than the file", patched(nodeHeader + 2, {0xff, 0xff, 0xff, 0x7f})},
        {"an unknown class", unknownClass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring error;
        // Every failing open must give a reason and keep both nodes and both cache links of the
        // scene already open.
        EXPECT_FALSE(scene().OpenBytes(c.bytes.data(), c.bytes.size(), error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(scene().Nodes().size(), 2u);
        EXPECT_EQ(registry().Links().Count(), 2);
    }
    // A failed open sends no post-open notification.
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(Meshes(), before);
    // Every prefix of a good scene is read without harm.
    for (size_t n = 0; n < good.size(); n += 7) {
        std::vector<std::uint8_t> prefix(good.begin(), good.begin() + n);
        std::wstring error;
        EXPECT_FALSE(scene().OpenBytes(prefix.data(), prefix.size(), error)) << n;
    }
    // Even after all those failed opens, the registry still holds exactly the two original links.
    EXPECT_EQ(registry().Links().Count(), 2);
}

}  // namespace
