// The scene object as the host drives it: construction, its reactions to parameter changes,
// file loads shared between objects, cloning, nodes, scene-time remapping, the class descriptor
// and the string table.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cachefile/ByteSource.h"
#include "cachefile/CacheHolder.h"
#include "cachewriter/WideFile.h"
#include "host/ClassDesc.h"
#include "host/ModuleResources.h"
#include "host/Notify.h"
#include "host/core/UserInput.h"
#include "host/core/Host.h"
#include "evaluation/TimeMapping.h"
#include "plugin/FileLoading.h"
#include "plugin/Module.h"
#include "plugin/StringTable.h"
#include "plugin/ZirudadaVozaraClassDesc.h"
#include "tests/support/TestObject.h"
#include "tests/support/TestRegistry.h"

namespace {

using qs_test::TestObject;

class ObjectTest : public qs_test::RegistryTest {
protected:
    void SetUp() override { RegistryTest::SetUp(); }
    void TearDown() override {
        host().GetScene().Clear();
        RegistryTest::TearDown();
    }
    // A cache file with the given information texts; returns its path.
    std::wstring WriteCache(const std::wstring& name, const std::string& artist = "Ada",
                            int frames = 4) {
        cachewriter::CacheDesc desc = qs_test::TriangleCache(frames);
        desc.info.artist = artist;
        desc.info.project = "Shot 12";
        desc.info.meshName = "Cloth";
        desc.info.notes = "first pass";
        const std::wstring path = qs_test::ScratchPath(name);
        EXPECT_TRUE(cachewriter::WriteCacheFile(desc, path));
        return path;
    }
    // Points the object at `path` and loads it as a scene load does.
    static int LoadInto(TestObject& o, const std::wstring& path) {
        o.block->SetValue(pb_filename, 0, path.c_str());
        return o.object->UpdateFile();
    }
};

TEST_F(ObjectTest, ConstructionReadsTheMirrorUnlessLoading) {
    auto* made = static_cast<Animatable*>(GetZirudadaVozaraDesc()->Create(FALSE));
    auto* fresh = dynamic_cast<ZirudadaVozaraObject*>(made);
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh->ParamBlock(), nullptr);
    EXPECT_EQ(fresh->GetReference(0), fresh->ParamBlock());
    EXPECT_EQ(fresh->pblock2, fresh->ParamBlock());
    EXPECT_EQ(fresh->Mirror().showGizmo, fresh->ParamBlock()->GetInt(pb_showGizmo));
    EXPECT_EQ(fresh->EvalState().lastBuildTime, TIME_NegInfinity);
    EXPECT_TRUE(fresh->ivalid.Empty());
    EXPECT_EQ(fresh->GetCacheLink().owner, fresh);
    EXPECT_NE(registry().GetCache(&fresh->GetCacheLink()), nullptr);
    EXPECT_EQ(host().TimeChangeCallbackCount(), 1);

    // Loading: the mirror waits for the after-load procedure (a selected group default of
    // "Show All" is 0, so a non-default value shows whether it was read).
    fresh->ParamBlock()->SetValue(pb_selectedFaces, 0, 9);
    auto* loading = dynamic_cast<ZirudadaVozaraObject*>(
        static_cast<Animatable*>(GetZirudadaVozaraDesc()->Create(TRUE)));
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->Mirror().selected.faces, ParamMirror{}.selected.faces);

    fresh->MaybeAutoDelete();
    loading->MaybeAutoDelete();
    EXPECT_EQ(host().TimeChangeCallbackCount(), 0);
    EXPECT_EQ(registry().Links().Count(), 0);
}

TEST_F(ObjectTest, ReactionsToParameterChanges) {
    TestObject o;
    ASSERT_NE(o.Load(qs_test::TriangleCache(4)), 0);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> reacted;
    } cases[] = {
        {"radius rebuilds the gizmo", [&] { o.Set(pb_radius, 5.0f); },
         [&] { return o.object->GizmoBox().pmax.x == 5.0f && o.object->RadiusMirror() == 5.0f; }},
        {"frameOffset reaches the mirror", [&] { o.Set(pb_frameOffset, 7); },
         [&] { return o.mirror.frameOffset == 7; }},
        {"showEveryNFrames reaches the mirror", [&] { o.Set(pb_showEveryNFrames, 320); },
         [&] { return o.mirror.showEveryNFrames == 320; }},
        {"playbackMax reaches the mirror", [&] { o.Set(pb_playbackMax, 9); },
         [&] { return o.mirror.playback.max == 9; }},
        {"selectedDrawTime re-derives the groups",
         [&] {
             o.Set(pb_useSelectedNon, 1);
             o.Set(pb_selectedDrawTime, 2.5f);
         },
         [&] { return o.mirror.nonSelected.drawTime == 2.5f; }},
        {"strength resets the evaluation state",
         [&] {
             o.Build(0);
             o.Set(pb_strength, 2.0f);
         },
         [&] {
             return o.memo.vertSource == -1 && o.valid.Empty() &&
                    o.state.lastBuildTime == TIME_NegInfinity;
         }},
        {"outType rebuilds the spans", [&] { o.Set(pb_outType, 1); },
         [&] {
             return o.memo.outType == 1 &&
                    o.memo.staticSpans[o.memo.staticSpans.Count() - 1].End() == TIME_PosInfinity;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_TRUE(c.reacted());
    }
}

TEST_F(ObjectTest, MirroredParametersReachTheMirrorWhenTheyChange) {
    TestObject o;
    const ParamMirror& m = o.mirror;
    const struct {
        ParamID id;
        int value;
        const std::int32_t* field;
    } rows[] = {
        {pb_showGizmo, 0, &m.showGizmo},
        {pb_showCache, 0, &m.showCache},
        {pb_showLabel, 1, &m.showLabel},
        {pb_timeType, 2, &m.timeType},
        {pb_interpolateViewport, 1, &m.interpolateViewport},
        {pb_interpolateRender, 1, &m.interpolateRender},
        {pb_nonselectedMax, 11, &m.nonSelected.max},
        {pb_playbbackAdaptiveType, 2, &m.playback.type},
        {pb_playbackFaces, 6, &m.playback.faces},
        {pb_playbackVerts, 5, &m.playback.verts},
        {pb_selectedAdaptiveType, 2, &m.selected.type},
        {pb_selectedFaces, 4, &m.selected.faces},
        {pb_selectedVerts, 3, &m.selected.verts},
        {pb_selectedMax, 12, &m.selected.max},
        {pb_nonselectedAdaptiveType, 1, &m.nonSelected.type},
        {pb_nonselectedFaces, 7, &m.nonSelected.faces},
        {pb_nonselectedVerts, 8, &m.nonSelected.verts},
        {pb_useSelectedPlayback, 1, &m.useSelectedPlayback},
    };
    for (const auto& row : rows) {
        o.Set(row.id, row.value);
        EXPECT_EQ(*row.field, row.value) << row.id;
    }
    // Copying the selected group onto the others waits for a derivation.
    EXPECT_EQ(m.playback.max, 12);
    o.Set(pb_selectedMax, 20);
    EXPECT_EQ(m.playback.max, 20) << "selectedMax derives the groups again";
    o.Set(pb_nonselectedDrawTime, 0.25f);
    EXPECT_EQ(m.nonSelected.drawTime, 0.25f);
    // Ids past the mirrored range only invalidate the mesh.
    o.Build(0);
    o.Set(pb_frameScale, 2.0f);
    EXPECT_TRUE(o.valid.Empty());
}

TEST_F(ObjectTest, StrengthTypeIsClampedInTheMirrorNotInTheBlock) {
    TestObject o;
    for (auto [written, used] : {std::pair{-3, 0}, std::pair{7, 1}, std::pair{1, 1}}) {
        o.Set(pb_strengthType, written);
        EXPECT_EQ(o.mirror.strengthType, used);
        EXPECT_EQ(o.block->GetInt(pb_strengthType), written);
    }
}

TEST_F(ObjectTest, AnUnchangedRangePairKeepsTheSpans) {
    TestObject o;
    ASSERT_NE(o.Load(qs_test::TriangleCache(4)), 0);
    o.Set(pb_inType, 1);
    const Interval first = o.memo.staticSpans[0];
    // Another write of the same pair: the table is not rebuilt (a marker survives).
    o.memo.staticSpans[0] = Interval(-5, -5);
    o.Set(pb_inType, 1);
    EXPECT_EQ(o.memo.staticSpans[0], Interval(-5, -5));
    EXPECT_TRUE(o.valid.Empty());
    o.Set(pb_inType, 0);
    EXPECT_NE(o.memo.staticSpans[0], Interval(-5, -5));
    EXPECT_EQ(first.Start(), TIME_NegInfinity);
}

TEST_F(ObjectTest, ShortFilenamesAndSettingTheFilenameLoadNothing) {
    const std::wstring path = WriteCache(L"shot.hmf");
    TestObject o;
    o.Set(pb_filename, path.c_str());
    EXPECT_EQ(o.Cache()->EntryCount(), 0) << "setting the name loads nothing";
    for (const wchar_t* name : {L"a", L"a.hmf", L"1234567"}) {
        o.Set(pb_filename, name);
        EXPECT_EQ(o.object->UpdateFile(), 0) << name;
        EXPECT_TRUE(registry().MissingFiles().Count() == 0) << name;
    }
    EXPECT_TRUE(host().MessageBoxes().empty());
    EXPECT_TRUE(host().LogRecords().empty());
    EXPECT_NE(LoadInto(o, path), 0);
    EXPECT_EQ(o.Cache()->EntryCount(), 4);
}

TEST_F(ObjectTest, ALoadReachesEveryObjectSharingTheCache) {
    const std::wstring first = WriteCache(L"first.hmf", "Ada");
    const std::wstring second = WriteCache(L"second.hmf", "Grace", 6);
    TestObject a;
    TestObject b;
    ASSERT_NE(LoadInto(a, first), 0);
    ASSERT_NE(LoadInto(b, first), 0);
    ASSERT_EQ(a.Cache(), b.Cache());
    b.Build(0);
    ASSERT_NE(b.memo.vertSource, -1);
    const int before = b.notifications;

    // A reloads the shared cache from another file: both show it and rebuild.
    CacheHolder* shared = a.Cache();
    hmf::InfoBlock info{};
    ASSERT_NE(registry().LoadShared(FileSource::Open(second).get(), SharedLoad{{}, {second}},
                                    &a.link, &info),
              0);
    ShareLoadedFile(*a.object, &info);
    EXPECT_EQ(a.Cache(), shared);
    for (TestObject* o : {&a, &b}) {
        EXPECT_STREQ(o->block->GetStr(pb_filename), second.c_str());
        EXPECT_STREQ(o->block->GetStr(pb_artist), L"Grace");
        EXPECT_STREQ(o->block->GetStr(pb_meshname), L"Cloth");
        EXPECT_EQ(o->memo.vertSource, -1);
        EXPECT_TRUE(o->valid.Empty());
        EXPECT_EQ(o->state.lastBuildTime, TIME_NegInfinity);
    }
    EXPECT_GT(b.notifications, before);
}

// A render reads a sample straight into the mesh of the one object playing its cache; once
// another object plays the same cache, the cache holds the samples it reads for both, and once
// that object is gone the samples go straight into the mesh again.
TEST_F(ObjectTest, ARenderReadsStraightIntoTheMeshOnlyOfAnObjectAloneOnItsCache) {
    const std::wstring path = WriteCache(L"rendered.hmf");
    TestObject a;
    ASSERT_NE(LoadInto(a, path), 0);
    BroadcastNotification(NOTIFY_PRE_RENDER);
    a.object->RenderBegin(0, 0);
    ASSERT_EQ(a.Build(160), 1);
    EXPECT_TRUE(a.Cache()->EntryAt(1).deferred);
    auto b = std::make_unique<TestObject>();
    ASSERT_NE(LoadInto(*b, path), 0);
    ASSERT_EQ(a.Build(320), 1);
    EXPECT_FALSE(a.Cache()->EntryAt(2).deferred);
    b.reset();
    ASSERT_EQ(a.Build(480), 1);
    EXPECT_TRUE(a.Cache()->EntryAt(3).deferred);
    a.object->RenderEnd(0);
    BroadcastNotification(NOTIFY_POST_RENDER);
}

TEST_F(ObjectTest, AMissingFileNeverEmptiesOrRenamesACacheOthersPlay) {
    const std::wstring path = WriteCache(L"shared.hmf");
    TestObject a;
    TestObject b;
    ASSERT_NE(LoadInto(a, path), 0);
    ASSERT_NE(LoadInto(b, path), 0);
    CacheHolder* shared = a.Cache();

    a.Set(pb_filename, L"/nowhere/gone/file.hmf");
    EXPECT_EQ(a.object->UpdateFile(), 0);
    EXPECT_NE(a.Cache(), shared);
    EXPECT_EQ(a.Cache()->EntryCount(), 0);
    EXPECT_EQ(a.Cache()->FilePath(), L"/nowhere/gone/file.hmf");
    EXPECT_EQ(b.Cache(), shared);
    EXPECT_EQ(shared->FilePath(), path);
    EXPECT_EQ(shared->EntryCount(), 4);
    EXPECT_STREQ(b.block->GetStr(pb_filename), path.c_str());
}

// Before: the second and later objects naming a file that is gone joined the first one's empty
// cache and were told the load succeeded.
TEST_F(ObjectTest, EveryObjectNamingAFileThatFailsFailsAlike) {
    const std::wstring path = qs_test::ScratchPath(L"failing.hmf");
    const struct {
        const char* what;
        bool unreadable;
    } cases[] = {{"gone", false}, {"unreadable", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(qs_test::FsPath(path));
        if (c.unreadable) {
            ASSERT_TRUE(cachewriter::WriteBytesToFile(path, qs_test::UnreadableCaches()[0].bytes));
        }
        TestObject a, b, d;
        for (TestObject* o : {&a, &b, &d})
            EXPECT_EQ(LoadInto(*o, path), 0);
        // One empty cache under the name: the file loaded later reaches them all.
        for (TestObject* o : {&b, &d})
            EXPECT_EQ(o->Cache(), a.Cache());
        EXPECT_EQ(a.Cache()->FilePath(), path);
        EXPECT_EQ(a.Cache()->EntryCount(), 0);
        WriteCache(L"failing.hmf");
        EXPECT_NE(LoadInto(b, path), 0);
        EXPECT_EQ(a.Cache(), b.Cache());
        EXPECT_EQ(d.Build(160), 1);
    }
}

// Before: every load outside a scene open (a script's UpdateFile, a clone) added a record, which
// the next unrelated open or merge listed, even after the file had loaded.
TEST_F(ObjectTest, AGoneFileIsRecordedOnlyByASceneLoadAndTheRecordGoesWhenItLoads) {
    const std::wstring gone = qs_test::ScratchPath(L"gone.hmf");
    TestObject a;
    EXPECT_EQ(LoadInto(a, gone), 0);
    RemapDir remap;
    auto* clone = static_cast<ZirudadaVozaraObject*>(a.object->Clone(remap));
    EXPECT_EQ(registry().MissingFiles().Count(), 0);
    // Outside a scene load there is no dialog to come: the host's log says it, without one.
    ASSERT_EQ(host().LogRecords().size(), 2u);
    EXPECT_EQ(host().LogRecords()[0].title, L"Quillstream - Mesh File Error");
    EXPECT_EQ(host().LogRecords()[0].text,
              L"File: " + gone + L"\ncould not be opened for reading\n");
    EXPECT_FALSE(host().LogRecords()[0].dialogue);
    clone->MaybeAutoDelete();

    // As a scene open records it: once the file loads the record goes, and so does the record
    // of an object that goes.
    auto b = std::make_unique<TestObject>();
    registry().AddMissingFile(gone, &a.link);
    registry().AddMissingFile(gone, &b->link);
    WriteCache(L"gone.hmf");
    EXPECT_NE(LoadInto(a, gone), 0);
    ASSERT_EQ(registry().MissingFiles().Count(), 1);
    EXPECT_EQ(registry().MissingFiles()[0].link, &b->link);
    b.reset();
    EXPECT_EQ(registry().MissingFiles().Count(), 0);
}

TEST_F(ObjectTest, AMovedFileIsFoundThroughTheAssetFoldersAndKeepsItsStoredPath) {
    const std::wstring moved = WriteCache(L"moved.hmf");
    const std::wstring stored = L"/old/place/moved.hmf";
    host().SetAssetFolders({qs_test::ScratchDir()});
    TestObject o;
    EXPECT_NE(LoadInto(o, stored), 0);
    EXPECT_EQ(o.Cache()->EntryCount(), 4);
    EXPECT_STREQ(o.block->GetStr(pb_filename), stored.c_str());
    EXPECT_EQ(host().ListenerText(),
              L"Quillstream - File: " + stored + L" remapped to " + moved + L"\n");
    EXPECT_EQ(o.Build(0), 1) << "samples are read from where the file is now";

    host().ClearOutputs();
    host().SetQuietMode(true);
    EXPECT_NE(LoadInto(o, stored), 0);
    ASSERT_EQ(host().LogRecords().size(), 1u);
    EXPECT_EQ(host().LogRecords()[0].title, L"Quillstream - Mesh File Remapped");
    EXPECT_TRUE(host().ListenerText().empty());
}

TEST_F(ObjectTest, AMovedMultiFileSetPlaysEveryFrameFromItsNewFolder) {
    cachewriter::CacheDesc desc = qs_test::TriangleCache(4);
    desc.multiFile = true;
    ASSERT_EQ(cachewriter::WriteFrameFiles(desc, qs_test::ScratchPath(L"set")).size(), 4u);
    host().SetAssetFolders({qs_test::ScratchDir()});
    TestObject o;
    ASSERT_NE(LoadInto(o, L"/old/place/set0000.hmf"), 0);
    for (int frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(o.Build(frame * 160), 1) << frame;
        EXPECT_EQ(o.mesh.getVertPtr()[0].x, qs_test::TriangleX(frame)) << frame;
    }
}

TEST_F(ObjectTest, ACloneSharesTheCacheAndHasItsOwnState) {
    const std::wstring path = WriteCache(L"clone.hmf");
    TestObject o;
    ASSERT_NE(LoadInto(o, path), 0);
    o.Set(pb_radius, 4.0f);
    o.Set(pb_frameOffset, 3);

    RemapDir remap;
    auto* clone = static_cast<ZirudadaVozaraObject*>(o.object->Clone(remap));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->ParamBlock(), o.block);
    EXPECT_STREQ(clone->ParamBlock()->GetStr(pb_filename), path.c_str());
    EXPECT_EQ(registry().GetCache(&clone->GetCacheLink()), o.Cache());
    EXPECT_NE(&clone->GetCacheLink(), &o.link);
    EXPECT_EQ(clone->Mirror().frameOffset, 3);
    EXPECT_EQ(clone->GizmoBox().pmax.x, 4.0f);
    EXPECT_NE(&clone->GizmoPoints(), &o.object->GizmoPoints());

    // The clone's changes stay its own.
    clone->ParamBlock()->SetValue(pb_frameOffset, 0, 9);
    EXPECT_EQ(o.mirror.frameOffset, 3);
    clone->MaybeAutoDelete();
    EXPECT_EQ(registry().Sharing(o.link).size(), 1u);
}

TEST_F(ObjectTest, NodesInstancingAnObject) {
    TestObject o;
    hostcore::Scene& scene = host().GetScene();
    INode* first = scene.CreateNode(o.object, L"Cloth01");
    INode* second = scene.CreateNode(o.object, L"Cloth02");
    EXPECT_EQ(o.object->GetNode(), first);

    // Deleting the node the object knew: the object looks again and never touches the old one.
    scene.DeleteNode(first);
    EXPECT_EQ(o.object->GetNode(), second);
    host().SelectNode(*second, true);
    o.Set(pb_selectedAdaptiveType, 1);
    EXPECT_EQ(o.state.adaptive.skipFactor, o.mirror.selected.faces);
    scene.DeleteNode(second);
    EXPECT_EQ(o.object->GetNode(), nullptr);
}

// The object hands the mapping its time parameters as read for t: the offset in the scene's
// frames, the track's value and validity at t, the speed's keys and the validity of the whole
// block at t.
TEST_F(ObjectTest, TheTimeMapReadsTheTimeParameters) {
    TestObject o;
    host().SetFrameRate(24);
    const auto map = [&](TimeValue t, Interval& valid) {
        return SceneToCacheTime(o.object->TimeMapAt(t), t, valid);
    };
    Interval valid = FOREVER;
    o.Set(pb_frameOffset, 2);
    EXPECT_EQ(map(1000, valid), 600);
    EXPECT_EQ(valid, FOREVER);

    o.Set(pb_timeType, kTimeTrackview);
    o.block->SetKey(pb_frameTrackview, 0, 0);
    o.block->SetKey(pb_frameTrackview, 1600, 3200);
    EXPECT_EQ(map(800, valid), 1600);
    EXPECT_EQ(valid, Interval(800, 800));
    valid = FOREVER;
    EXPECT_EQ(map(-50, valid), 0);
    EXPECT_EQ(valid, Interval(TIME_NegInfinity, 0));

    // The speed: 1.0 up to frame 10, 0.0 from frame 11 on (200 ticks a frame); the track's keys
    // end at 1600, so from there on only the speed's own keys narrow the validity.
    o.Set(pb_timeType, kTimeScale);
    o.block->SetKey(pb_frameScale, 2000, 1.0f);
    o.block->SetKey(pb_frameScale, 2200, 0.0f);
    const struct {
        TimeValue t, cacheTime;
        Interval valid;
    } cases[] = {
        {0, 0, {0, 0}},
        {1000, 1000, {1000, 1000}},
        {2100, 2100, {2100, 2100}},
        {2400, 2200, {2200, TIME_PosInfinity}},
        {-400, -400, {TIME_NegInfinity, 0}},
    };
    for (const auto& c : cases) {
        valid = FOREVER;
        EXPECT_EQ(map(c.t, valid), c.cacheTime) << c.t;
        EXPECT_EQ(valid, c.valid) << c.t;
    }
}

TEST_F(ObjectTest, RenderBeginAndEndInvalidateAndFlag) {
    TestObject o;
    ASSERT_NE(o.Load(qs_test::TriangleCache(4)), 0);
    o.Build(0);
    ASSERT_FALSE(o.valid.Empty());
    const int before = o.notifications;
    EXPECT_EQ(o.object->RenderBegin(0), 0);
    EXPECT_TRUE(o.object->TestAFlag(A_RENDER));
    EXPECT_TRUE(o.state.rendering);
    EXPECT_TRUE(o.valid.Empty());
    EXPECT_EQ(o.notifications, before + 1);
    EXPECT_EQ(o.object->RenderEnd(0), 0);
    EXPECT_FALSE(o.object->TestAFlag(A_RENDER));
    EXPECT_EQ(o.notifications, before + 2);
}

TEST_F(ObjectTest, InterfacesAndConversions) {
    TestObject o;
    EXPECT_EQ(o.object->GetInterface(QUILLSTREAM_INTERFACE)->GetID(), QUILLSTREAM_INTERFACE);
    EXPECT_EQ(o.object->GetInterface(BASEOBJECT_INTERFACE)->GetID(), BASEOBJECT_INTERFACE);
    EXPECT_EQ(o.object->GetInterface(Interface_ID(1, 2)), nullptr);
    EXPECT_TRUE(o.object->CanConvertToType(triObjectClassID));
    EXPECT_TRUE(o.object->CanConvertToType(defObjectClassID));
    EXPECT_FALSE(o.object->CanConvertToType(Class_ID(0x1234, 0)));
}

TEST_F(ObjectTest, EditingOpensTheRolloutsAndForgetsThem) {
    TestObject o;
    Interface* ip = GetCOREInterface();
    o.object->BeginEditParams(ip, 0, nullptr);
    EXPECT_EQ(EditingInterface(), ip);
    ClassDesc2* cd = GetZirudadaVozaraDesc();
    ParamBlockDesc2* desc = &GetQuillstreamParamBlockDesc();
    for (MapID map : {map_parameters, map_adaptive, map_cache, map_about, map_statistics})
        EXPECT_NE(cd->GetParamMap(desc, map), nullptr) << map;
    o.object->EndEditParams(ip, 0, nullptr);
    EXPECT_EQ(EditingInterface(), nullptr);
    EXPECT_EQ(cd->GetParamMap(desc, map_cache), nullptr);
    EXPECT_EQ(o.object->RolloutHWnd(kCacheRollout), nullptr);
}

TEST_F(ObjectTest, AnObjectDeletedWhileEditedClosesItsRolloutsFirst) {
    // A host ends the edit before deleting; one that does not must leave no rollout procedure
    // holding the deleted object (they would hear WM_DESTROY when the module shuts down).
    // The plug-in's code and its dialog resources are linked into the test program.
    SetModuleInstance(platform::ProgramInstance());
    auto o = std::make_unique<TestObject>();
    o->object->BeginEditParams(GetCOREInterface(), 0, nullptr);
    ASSERT_FALSE(hostcore::OpenWindows().empty());
    o.reset();
    EXPECT_TRUE(hostcore::OpenWindows().empty());
    CloseModuleWindows(ModuleInstance());
    SetModuleInstance(nullptr);
    EXPECT_EQ(EditingInterface(), nullptr);
    EXPECT_EQ(GetZirudadaVozaraDesc()->GetParamMap(&GetQuillstreamParamBlockDesc(), map_cache),
              nullptr);
}

TEST(ClassDescriptor, Answers) {
    ClassDesc2* cd = GetZirudadaVozaraDesc();
    SetModuleInstance(reinterpret_cast<HINSTANCE>(0x10000));
    EXPECT_TRUE(cd->IsPublic());
    EXPECT_EQ(cd->SuperClassID(), GEOMOBJECT_CLASS_ID);
    EXPECT_EQ(cd->ClassID(), Class_ID(0x000F3DDD, 0xFFFFFFFF));
    EXPECT_STREQ(cd->ClassName(), L"Quillstream");
    EXPECT_STREQ(cd->Category(), L"Compound Objects");
    EXPECT_STREQ(cd->InternalName(), L"Quillstream");
    EXPECT_EQ(cd->HInstance(), reinterpret_cast<HINSTANCE>(0x10000));
    EXPECT_EQ(cd->InitialRollupPageState(), 0x7FFFFFFFu);
    EXPECT_EQ(cd->GetParamBlockDescByID(0), &GetQuillstreamParamBlockDesc());
    EXPECT_FALSE(ZirudadaVozaraCreating());
    EXPECT_EQ(cd->BeginCreate(nullptr), 0);
    EXPECT_TRUE(ZirudadaVozaraCreating());
    EXPECT_EQ(cd->EndCreate(nullptr), 0);
    EXPECT_FALSE(ZirudadaVozaraCreating());
}

TEST(StringTable, EachStringKeepsItsOwnBuffer) {
    SetModuleInstance(reinterpret_cast<HINSTANCE>(0x10000));
    const wchar_t* name = GetString(IDS_CLASS_NAME);
    const wchar_t* category = GetString(IDS_CATEGORY);
    EXPECT_STREQ(name, L"Quillstream");
    EXPECT_STREQ(category, L"Compound Objects");
    EXPECT_STREQ(GetString(IDS_LIBDESCRIPTION), L"Quillstream Object");
    EXPECT_EQ(GetString(1), nullptr);
    SetModuleInstance(nullptr);
    EXPECT_EQ(GetString(IDS_CLASS_NAME), nullptr) << "nothing before the load entry ran";
}

}  // namespace
