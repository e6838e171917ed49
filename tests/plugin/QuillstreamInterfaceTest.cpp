// The published interface "Quillstream" as a script calls it (by name, with typed arguments)
// and the cache commands behind the rollout's buttons: results, refusal texts, dumps with node
// names, the interval dumps, fill and flush on the object's cache, the node list and its loop
// test, UpdateFile and Reload.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "cachewriter/CacheWriter.h"
#include "cachewriter/WideFile.h"
#include "host/FormatText.h"
#include "host/FunctionPublishing.h"
#include "host/MessageBox.h"
#include "host/core/Host.h"
#include "plugin/CacheCommands.h"
#include "plugin/QuillstreamInterface.h"
#include "plugin/ZirudadaVozaraClassDesc.h"
#include "registry/HolderAccess.h"
#include "tests/support/TestObject.h"
#include "tests/support/TestRegistry.h"

namespace {

using qs_test::TestObject;

// An argument as a script passes it.
FPValue Int(int v) {
    FPValue a;
    a.Load(TYPE_INT, v);
    return a;
}
FPValue Node(INode* n) {
    FPValue a;
    a.LoadNode(n);
    return a;
}

// Each test starts from a cleared registry and ends by emptying the scene, so nodes one test
// creates never show objects to the next test's dumps or node lists.
class PublishedInterface : public qs_test::RegistryTest {
protected:
    void SetUp() override { RegistryTest::SetUp(); }
    void TearDown() override {
        host().GetScene().Clear();
        RegistryTest::TearDown();
    }

    // The object hands out the interface as a mixin; casting through FPMixinInterface first gives
    // the FPInterface whose descriptor and Invoke a script would use.
    static FPInterface* Fp(TestObject& o) {
        return static_cast<FPInterface*>(
            static_cast<FPMixinInterface*>(o.object->GetInterface(QUILLSTREAM_INTERFACE)));
    }
    // Calls a function by name, as the scripting language does.
    static FPValue Call(TestObject& o, const std::wstring& name, std::vector<FPValue> args = {}) {
        FPInterface* fp = Fp(o);
        const FunctionID id = fp->GetDesc()->FindFn(name);
        EXPECT_NE(id, FP_NO_FUNCTION) << std::string(name.begin(), name.end());
        FPParams params;
        for (FPValue& a : args)
            params.params.append(a);
        FPValue result;
        EXPECT_EQ(fp->Invoke(id, 0, result, &params), FPS_OK);
        return result;
    }
    // Reads only the int member, which also carries the TRUE/FALSE of the functions typed
    // TYPE_BOOL.
    static int CallInt(TestObject& o, const std::wstring& name, std::vector<FPValue> args = {}) {
        return Call(o, name, std::move(args)).i;
    }
    // Writes a triangle cache of the given frames and steps per frame to a scratch file; with
    // steps of 2, each frame has a whole-frame entry followed by one subframe entry.
    std::wstring WriteCache(const std::wstring& name, int frames, int steps = 1) {
        const std::wstring path = qs_test::ScratchPath(name);
        EXPECT_TRUE(cachewriter::WriteCacheFile(qs_test::TriangleCache(frames, steps), path));
        return path;
    }
    // Names the file in the parameter block and then loads it, returning UpdateFile's result so
    // callers can assert the load worked.
    static int LoadInto(TestObject& o, const std::wstring& path) {
        o.block->SetValue(pb_filename, 0, path.c_str());
        return o.object->UpdateFile();
    }
    // One character per cache entry, '1' where the entry holds its samples; for 5 frames at 2
    // steps, index 2 is frame 1 and index 3 is the subframe after it.
    static std::string Held(CacheHolder& cache) {
        std::string s;
        for (int i = 0; i < holder::EntryCount(cache); ++i)
            s += cache.EntryAt(i).Holds() ? '1' : '0';
        return s;
    }
    // Formats only the low 32 bits of the address, in uppercase hex, which is how the dump prints
    // each instance's link.
    static std::wstring Hex(const void* p) {
        return FormatText(L"%0X", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)));
    }
};

}  // namespace

TEST_F(PublishedInterface, DescriptorNamesEveryFunctionById) {
    TestObject o;
    FPInterfaceDesc* desc = Fp(o)->GetDesc();
    // The object's interface must be the very descriptor the class descriptor publishes, not a
    // copy of it.
    EXPECT_EQ(desc, GetZirudadaVozaraDesc()->GetInterface(QUILLSTREAM_INTERFACE));
    EXPECT_EQ(desc->GetID(), Interface_ID(0x000F3DDD, 0xFFFFFFFE));
    EXPECT_EQ(desc->InternalName(), L"Quillstream");
    EXPECT_EQ(desc->Flags(), FP_MIXIN);
    const struct {
        const wchar_t* name;
        ParamType2 result;
        std::vector<ParamType2> args;
    } table[] = {
        {L"Version", TYPE_INT, {}},
        {L"Dump", TYPE_BOOL, {}},
        {L"DumpAll", TYPE_BOOL, {}},
        {L"Record", TYPE_BOOL, {}},
        {L"FlushAll", TYPE_BOOL, {}},
        {L"FlushRange", TYPE_BOOL, {TYPE_INT, TYPE_INT}},
        {L"FlushSubframes", TYPE_BOOL, {}},
        {L"FillAll", TYPE_BOOL, {}},
        {L"FillRange", TYPE_BOOL, {TYPE_INT, TYPE_INT}},
        {L"AddObject", TYPE_BOOL, {TYPE_INODE}},
        {L"RemoveObject", TYPE_BOOL, {TYPE_INODE}},
        {L"ObjectCount", TYPE_INT, {}},
        {L"GetObject", TYPE_INODE, {TYPE_INDEX}},
        {L"UpdateFile", TYPE_BOOL, {}},
        {L"DumpCurrentInterval", TYPE_BOOL, {}},
        {L"DumpInterval", TYPE_BOOL, {TYPE_TIMEVALUE}},
        {L"Reload", TYPE_BOOL, {}},
        {L"Analyze", TYPE_BOOL, {}},
        {L"NeedsRecording", TYPE_BOOL, {}},
    };
    ASSERT_EQ(desc->Functions().size(), std::size(table));
    // A function's id is its row in the table, so FindFn by name and GetFnDef by id must agree row
    // by row, with result and argument types in order.
    for (int id = 0; id < static_cast<int>(std::size(table)); ++id) {
        const FPFunctionDef* f = desc->GetFnDef(id);
        ASSERT_NE(f, nullptr) << id;
        EXPECT_EQ(f->internalName, table[id].name) << id;
        EXPECT_EQ(desc->FindFn(table[id].name), id);
        EXPECT_EQ(f->resultType, table[id].result) << id;
        std::vector<ParamType2> args;
        for (const FPParamDef& p : f->params)
            args.push_back(p.type);
        EXPECT_EQ(args, table[id].args) << id;
    }
    // Row 5 is FlushRange and row 12 is GetObject; their first arguments carry the names a script
    // sees.
    EXPECT_EQ(desc->GetFnDef(5)->params[0].internalName, L"StartFrame");
    EXPECT_EQ(desc->GetFnDef(12)->params[0].internalName, L"Index");
}

TEST_F(PublishedInterface, IdsOutsideTheTableAndMissingArguments) {
    TestObject o;
    FPValue result;
    FPParams none;
    // 19 is the table's size, the first id past the last function; each of these ids is refused
    // without printing anything.
    for (FunctionID id : {-1, 19, INT_MIN, INT_MAX})
        EXPECT_EQ(Fp(o)->Invoke(id, 0, result, &none), FPS_NO_SUCH_FUNCTION) << id;
    EXPECT_TRUE(host().ListenerText().empty());

    FPParams one;
    one.params.append(Int(1));
    // FillRange with only one argument reads past the parameter array, so the array's bounds check
    // throws instead of a value being invented.
    try {
        Fp(o)->Invoke(qs_fillRange, 0, result, &one);
        FAIL() << "no argument-index error";
    } catch (const MaxSDK::ArrayIndexError& e) {
        EXPECT_STREQ(e.what(),
                     "Argument index out of bounds, passed into a MaxSDK::Array::operator[]");
    }
    // A null parameter list is treated like an empty one and throws the same bounds error.
    EXPECT_THROW(Fp(o)->Invoke(qs_getObject, 0, result, nullptr), MaxSDK::ArrayIndexError);
}

TEST_F(PublishedInterface, FixedAnswersAndRefusals) {
    TestObject o;
    EXPECT_EQ(CallInt(o, L"Version"), 180);
    EXPECT_EQ(Call(o, L"Version").type, TYPE_INT);
    EXPECT_EQ(CallInt(o, L"NeedsRecording"), FALSE);
    EXPECT_TRUE(host().ListenerText().empty());
    // Record is refused with a message, while NeedsRecording just answers FALSE silently.
    EXPECT_EQ(CallInt(o, L"Record"), FALSE);
    EXPECT_EQ(host().ListenerText(), L"Function not supported in Quillstream Reader");
    host().ClearOutputs();
    EXPECT_EQ(CallInt(o, L"Analyze"), FALSE);
    EXPECT_EQ(host().ListenerText(), L"This command is for Development Use only\n");
}

TEST_F(PublishedInterface, CacheFunctionsNeedALoadedCache) {
    TestObject o;
    // With no cache loaded, each fill and flush answers FALSE and prints nothing.
    for (const wchar_t* name : {L"FlushAll", L"FlushSubframes", L"FillAll"})
        EXPECT_EQ(CallInt(o, name), FALSE) << name;
    EXPECT_EQ(CallInt(o, L"FillRange", {Int(0), Int(3)}), FALSE);
    EXPECT_EQ(CallInt(o, L"FlushRange", {Int(0), Int(3)}), FALSE);
    EXPECT_TRUE(host().ListenerText().empty());

    ASSERT_NE(LoadInto(o, WriteCache(L"ops.hmf", 5, 2)), 0);
    CacheHolder& cache = *o.Cache();
    // FillAll loads the whole-frame entries at even indexes and leaves the subframe entries at odd
    // ones empty.
    EXPECT_EQ(CallInt(o, L"FillAll"), TRUE);  // whole frames only
    EXPECT_EQ(Held(cache), "1010101010");
    // After FlushRange with frames 1 and 2, only entries 2 and 4, those two frames, still hold.
    EXPECT_EQ(CallInt(o, L"FlushRange", {Int(1), Int(2)}), TRUE);
    EXPECT_EQ(Held(cache), "0010100000");
    EXPECT_EQ(CallInt(o, L"FlushAll"), TRUE);
    EXPECT_EQ(Held(cache), "0000000000");
    // A script's numbers never reach past the table.
    EXPECT_EQ(CallInt(o, L"FillRange", {Int(INT_MAX), Int(3)}), TRUE);
    EXPECT_EQ(Held(cache), "0000001010");
    // The extreme pair neither throws nor reaches past the table; the held entries stay as they
    // were.
    EXPECT_EQ(CallInt(o, L"FillRange", {Int(INT_MIN), Int(INT_MAX)}), TRUE);
    EXPECT_EQ(Held(cache), "0000001010");
    // With no subframe entries held, flushing them leaves the two whole-frame entries loaded, two
    // times 36 bytes.
    EXPECT_EQ(CallInt(o, L"FlushSubframes"), TRUE);
    EXPECT_EQ(holder::LoadedMemory(cache), 2 * 36u);
}

TEST_F(PublishedInterface, DumpsNameTheNodesThatShowTheObjects) {
    TestObject o;
    const std::wstring path = WriteCache(L"dump.hmf", 1);
    ASSERT_NE(LoadInto(o, path), 0);
    // Only o gets a node, named Cloth01, so the dump can name it; bare stays without one.
    host().GetScene().CreateNode(o.object, L"Cloth01");
    TestObject bare;  // no node shows it
    host().ClearOutputs();

    // Dump on o prints its own cache alone, as cache 0, then its one instance and its one entry.
    EXPECT_EQ(CallInt(o, L"Dump"), TRUE);
    const std::wstring entry0 =
        L"\tEntry: 0\n\t\tValid: 1\tTime: 0\tMemSize: 104\n\t\tVerts: 3\tFaces: 1\tTVerts: 3\n"
        L"\t\tVIndex: -1\tFIndex: -1\tTVIndex: -1\n";
    const std::wstring loaded =
        L" Name: " + path + L"\n\t** Instance Detail **\n\tInstances: 1\n\t0 - (" + Hex(&o.link) +
        L") Cloth01\n\t ** Cache Detail **\n\tEntries: 1\n" + entry0 + L"\n";
    EXPECT_EQ(host().ListenerText(), L" Cache: 0\n" + loaded);

    host().ClearOutputs();
    // DumpAll on bare prints every cache there is: o's loaded one first, then bare's empty one,
    // whose instance line ends in an empty name.
    EXPECT_EQ(CallInt(bare, L"DumpAll"), TRUE);
    EXPECT_EQ(host().ListenerText(),
              L"Quillstream Version: 180\nNumber of Caches: 2\n Cache: 0\n" + loaded +
                  L" Cache: 1\n Name: <Empty>\n\t** Instance Detail **\n\tInstances: 1\n\t0 - (" +
                  Hex(&bare.link) + L") \n\t ** Cache Detail **\n\tEntries: 0\n\n");
}

TEST_F(PublishedInterface, NodeListRefusesDuplicatesAndLoops) {
    hostcore::Scene& scene = host().GetScene();
    TestObject a, b, c;
    INode* na = scene.CreateNode(a.object, L"A");
    INode* nb = scene.CreateNode(b.object, L"B");
    INode* nc = scene.CreateNode(c.object, L"C");

    // A node enters A's list once; listing it again, listing A's own node, or listing null each
    // answer FALSE.
    EXPECT_EQ(CallInt(a, L"AddObject", {Node(nb)}), TRUE);
    EXPECT_EQ(CallInt(a, L"AddObject", {Node(nb)}), FALSE);  // already listed
    EXPECT_EQ(CallInt(a, L"AddObject", {Node(na)}), FALSE);  // shows this object
    EXPECT_EQ(CallInt(a, L"AddObject", {Node(nullptr)}), FALSE);
    // A's list holds B's node, so A's node depends on B: B may not list it.
    EXPECT_EQ(CallInt(b, L"AddObject", {Node(na)}), FALSE);
    EXPECT_EQ(CallInt(b, L"ObjectCount"), 0);
    EXPECT_EQ(CallInt(a, L"AddObject", {Node(nc)}), TRUE);
    EXPECT_EQ(CallInt(a, L"ObjectCount"), 2);

    // Indexes arrive 0-based.
    EXPECT_EQ(Call(a, L"GetObject", {Int(0)}).n, nb);
    EXPECT_EQ(Call(a, L"GetObject", {Int(1)}).n, nc);
    EXPECT_EQ(Call(a, L"GetObject", {Int(1)}).type, TYPE_INODE);
    for (int outside : {-1, 2, INT_MAX, INT_MIN})
        EXPECT_EQ(Call(a, L"GetObject", {Int(outside)}).n, nullptr) << outside;

    // Removing a node that was never listed answers FALSE and leaves the count unchanged.
    EXPECT_EQ(CallInt(a, L"RemoveObject", {Node(na)}), FALSE);
    EXPECT_EQ(CallInt(a, L"RemoveObject", {Node(nb)}), TRUE);
    EXPECT_EQ(CallInt(a, L"ObjectCount"), 1);
    // With B's node gone from A's list, A no longer depends on B, so B may list A's node.
    EXPECT_EQ(CallInt(b, L"AddObject", {Node(na)}), TRUE);  // the loop is gone
}

TEST_F(PublishedInterface, UpdateFileReportsAFailedLoad) {
    TestObject o;
    // With no file named, nothing is attempted and UpdateFile answers TRUE.
    EXPECT_EQ(CallInt(o, L"UpdateFile"), TRUE);  // no file named: nothing to fail
    o.block->SetValue(pb_filename, 0, WriteCache(L"update.hmf", 3).c_str());
    EXPECT_EQ(CallInt(o, L"UpdateFile"), TRUE);
    EXPECT_EQ(holder::EntryCount(*o.Cache()), 3);
    o.block->SetValue(pb_filename, 0, qs_test::ScratchPath(L"gone.hmf").c_str());
    // Quiet mode keeps the failed load from waiting on a message box.
    host().SetQuietMode(true);
    EXPECT_EQ(CallInt(o, L"UpdateFile"), FALSE);
    // Before: a name of 1 to 7 characters gave FALSE. Such a name means no file, as an empty
    // one does: nothing is attempted, and nothing failed.
    for (const wchar_t* shortName : {L"x", L"x.hmf", L"abc.hmf"}) {
        // Names this short count as no file, like an empty name, so each answers TRUE.
        o.block->SetValue(pb_filename, 0, shortName);
        EXPECT_EQ(CallInt(o, L"UpdateFile"), TRUE) << shortName;
    }
}

// Before: a script's load or reload told the object's dependents twice, once from the rebuild
// and once more after it; every object of the cache is told once per load, loaded or failed.
TEST_F(PublishedInterface, UpdateFileTellsEachObjectsDependentsOncePerLoad) {
    const std::wstring path = WriteCache(L"once.hmf", 3);
    TestObject a, b;
    // b loads the file first; when a loads the same path it joins b's cache, so a load of it
    // touches both objects.
    ASSERT_NE(LoadInto(b, path), 0);
    a.block->SetValue(pb_filename, 0, path.c_str());
    for (const bool found : {true, false}) {
        SCOPED_TRACE(found ? "loaded" : "failed");
        if (!found)
            a.block->SetValue(pb_filename, 0, qs_test::ScratchPath(L"gone.hmf").c_str());
        host().SetQuietMode(true);
        const int beforeA = a.notifications, beforeB = b.notifications;
        EXPECT_EQ(CallInt(a, L"UpdateFile"), found ? TRUE : FALSE);
        EXPECT_EQ(a.notifications, beforeA + 1);
        // b shares the cache a joined; a failed load leaves it where it was, untold.
        EXPECT_EQ(b.notifications, beforeB + (found ? 1 : 0));
    }
    // A reload of the file both play tells each once too.
    const int beforeA = a.notifications, beforeB = b.notifications;
    // a's last load failed, so a has left the cache b plays; reloading it tells b once and a not
    // at all.
    EXPECT_EQ(CallInt(b, L"Reload"), TRUE);
    EXPECT_EQ(b.notifications, beforeB + 1);
    EXPECT_EQ(a.notifications, beforeA);
}

// Before: the name of a file that failed reached the cache and every object playing it, which
// kept playing the old samples under it; a saved scene lost the good path.
TEST_F(PublishedInterface, UpdateFileOfAFileThatFailsLeavesTheOthersAsTheyWere) {
    const std::wstring good = WriteCache(L"good.hmf", 4);
    const std::wstring bad = qs_test::ScratchPath(L"bad.hmf");
    // Each unreadable file is tried against a fresh pair of objects sharing the good file, with an
    // artist value on b to prove its block is untouched.
    for (const qs_test::UnreadableCache& file : qs_test::UnreadableCaches()) {
        SCOPED_TRACE(file.what);
        ASSERT_TRUE(cachewriter::WriteBytesToFile(bad, file.bytes));
        TestObject a, b;
        ASSERT_NE(LoadInto(a, good), 0);
        ASSERT_NE(LoadInto(b, good), 0);
        CacheHolder* shared = b.Cache();
        b.block->SetValue(pb_artist, 0, L"Ada");
        host().ClearOutputs();
        a.block->SetValue(pb_filename, 0, bad.c_str());
        EXPECT_EQ(CallInt(a, L"UpdateFile"), FALSE);

        // b keeps the same cache, path, entries, parameters and playback at frame 3, here 3 times
        // 160 ticks.
        EXPECT_EQ(b.Cache(), shared);
        EXPECT_EQ(shared->FilePath(), good);
        EXPECT_EQ(holder::EntryCount(*shared), 4);
        EXPECT_STREQ(b.block->GetStr(pb_filename), good.c_str());
        EXPECT_STREQ(b.block->GetStr(pb_artist), L"Ada");
        EXPECT_EQ(b.Build(3 * 160), 1);
        // The object that names the file plays nothing, as for a file that is gone.
        EXPECT_NE(a.Cache(), shared);
        EXPECT_EQ(holder::EntryCount(*a.Cache()), 0);
        EXPECT_STREQ(a.block->GetStr(pb_filename), bad.c_str());
        ASSERT_FALSE(host().LogRecords().empty());
        EXPECT_EQ(host().LogRecords().back().title, L"Quillstream - Mesh Load Error");
    }
}

TEST_F(PublishedInterface, ReloadReadsTheFileAgainWithoutAsking) {
    TestObject o, other;
    const std::wstring path = WriteCache(L"reload.hmf", 3);
    ASSERT_NE(LoadInto(o, path), 0);
    ASSERT_NE(LoadInto(other, path), 0);
    ASSERT_EQ(o.Cache(), other.Cache());
    // The shared file is rewritten with 6 frames after both objects loaded it at 3, so only a real
    // reread can show 6 entries.
    ASSERT_TRUE(cachewriter::WriteCacheFile(qs_test::TriangleCache(6), path));
    host().ClearOutputs();
    const int before = o.notifications;
    // Reload rereads at once without asking about the sharing, both objects stay on one cache, and
    // the validity interval is emptied so the mesh is rebuilt.
    EXPECT_EQ(CallInt(o, L"Reload"), TRUE);
    EXPECT_EQ(holder::EntryCount(*o.Cache()), 6);
    EXPECT_EQ(o.Cache(), other.Cache());
    EXPECT_TRUE(host().MessageBoxes().empty());
    EXPECT_TRUE(o.valid.Empty());
    EXPECT_GT(o.notifications, before);

    // With the file deleted, Reload answers FALSE and still shows no message box.
    std::filesystem::remove(qs_test::FsPath(path));
    EXPECT_EQ(CallInt(o, L"Reload"), FALSE);
    EXPECT_TRUE(host().MessageBoxes().empty());
}

TEST(IntervalDump, InfinitiesByNameAndFramesTruncatedTowardZero) {
    hostcore::Host::Get().Reset();
    const struct {
        Interval interval;
        const wchar_t* text;
    } cases[] = {
        {Interval(TIME_NegInfinity, TIME_NegInfinity),
         L"Interval Start: -2147483648 (Negative Infinity)\nInterval End: -2147483648 (Never)\n"},
        {Interval(TIME_NegInfinity, TIME_PosInfinity),
         L"Interval Start: -2147483648 (Negative Infinity)\n"
         L"Interval End: 2147483647 (Positive Infinity)\n"},
        {Interval(TIME_PosInfinity, TIME_PosInfinity),
         L"Interval Start: 2147483647 (NEVER)\nInterval End: 2147483647 (Positive Infinity)\n"},
        {Interval(-161, 319), L"Interval Start: -161 (-1)\nInterval End: 319 (1)\n"},
    };
    for (const auto& c : cases) {
        hostcore::Host::Get().ClearOutputs();
        DumpIntervalText(c.interval);
        EXPECT_EQ(hostcore::Host::Get().ListenerText(), c.text);
    }
}

TEST_F(PublishedInterface, IntervalDumpsOfTheMeshAndOfATime) {
    TestObject o;
    // An empty validity interval dumps as the negative-infinity start and the Never end.
    o.valid.SetEmpty();
    EXPECT_EQ(CallInt(o, L"DumpCurrentInterval"), TRUE);
    EXPECT_EQ(
        host().ListenerText(),
        L"Interval Start: -2147483648 (Negative Infinity)\nInterval End: -2147483648 (Never)\n");

    // Offset mapping: the whole time line, whatever the time.
    host().ClearOutputs();
    // With the default time type the whole time line is valid, whatever the time asked for.
    EXPECT_EQ(CallInt(o, L"DumpInterval", {Int(800)}), TRUE);
    EXPECT_EQ(host().ListenerText(),
              L"Interval Start: -2147483648 (Negative Infinity)\n"
              L"Interval End: 2147483647 (Positive Infinity)\n");

    // A keyed track: what the track holds around the time.
    o.Set(pb_timeType, 1);
    o.block->SetKey(pb_frameTrackview, 0, 0);
    o.block->SetKey(pb_frameTrackview, 1600, 1600);
    host().ClearOutputs();
    CallInt(o, L"DumpInterval", {Int(800)});
    // Between keys the frame value changes, so its interval is the single instant 800, frame 5.
    EXPECT_EQ(host().ListenerText(), L"Interval Start: 800 (5)\nInterval End: 800 (5)\n");
    host().ClearOutputs();
    // Before the first key the value holds, so the interval runs from negative infinity to the key
    // at 0.
    CallInt(o, L"DumpInterval", {Int(-480)});
    EXPECT_EQ(host().ListenerText(),
              L"Interval Start: -2147483648 (Negative Infinity)\nInterval End: 0 (0)\n");
}

// --- the rollout's commands ---

TEST_F(PublishedInterface, FillAndFlushCommandsRunWhatTheDialogChose) {
    TestObject o;
    const HWND parent = reinterpret_cast<HWND>(0x2000);
    int dialogs = 0;
    // Counts calls so the test can show that no dialog opens when there is no cache.
    auto never = [&](HWND, FillFlushExchange&) { return ++dialogs, 1; };
    EXPECT_EQ(FillCommand(*o.object, parent, never), 0);
    EXPECT_EQ(FlushCommand(*o.object, parent, never), 0);
    EXPECT_EQ(dialogs, 0);
    // Instead of a dialog, fill and flush each show one box, owned by the parent passed in.
    ASSERT_EQ(host().MessageBoxes().size(), 2u);
    for (const hostcore::MessageBoxRecord& box : host().MessageBoxes()) {
        EXPECT_EQ(box.owner, parent);
        EXPECT_EQ(box.text, L"Cache is empty, nothing to do.");
        EXPECT_EQ(box.caption, L"Clear Cache");
    }

    ASSERT_NE(LoadInto(o, WriteCache(L"cmd.hmf", 5, 2)), 0);
    CacheHolder& cache = *o.Cache();
    FillFlushExchange shown;
    // The dialog opens with the main window as its owner, records the defaults it was given, and
    // then chooses frames 1 to 2 with subframes.
    auto rangeWithSubframes = [&](HWND owner, FillFlushExchange& r) {
        EXPECT_EQ(owner, host().MainWindow());
        shown = r;
        r.mode = FillFlushExchange::kRange;
        r.startFrame = 1;
        r.endFrame = 2;
        r.includeSubframes = 1;
        return 1;
    };
    EXPECT_EQ(FillCommand(*o.object, parent, rangeWithSubframes), 1);
    // The defaults: mode 0, frames 0 to the last frame, 4, subframes available since steps are 2
    // but not chosen, and the fill flag set.
    EXPECT_EQ(shown.mode, 0);
    EXPECT_EQ(shown.startFrame, 0);
    EXPECT_EQ(shown.endFrame, 4);
    EXPECT_EQ(shown.hasSubframes, 1);
    EXPECT_EQ(shown.includeSubframes, 0);
    EXPECT_EQ(shown.isFill, 1);
    // Entries 2, 3 and 4 hold: frame 1, its subframe and frame 2.
    EXPECT_EQ(Held(cache), "0011100000");

    auto cancel = [](HWND, FillFlushExchange&) { return 0; };
    // A dialog returning 0 counts as a cancel, so nothing is flushed and the command returns 0.
    EXPECT_EQ(FlushCommand(*o.object, parent, cancel), 0);
    EXPECT_EQ(Held(cache), "0011100000");
    auto subframes = [&](HWND, FillFlushExchange& r) {
        shown = r;
        r.mode = FillFlushExchange::kSubframesOnly;
        return 1;
    };
    EXPECT_EQ(FlushCommand(*o.object, parent, subframes), 1);
    EXPECT_EQ(shown.isFill, 0);
    // Only the subframe entry at index 3 is flushed, and no further message box appears.
    EXPECT_EQ(Held(cache), "0010100000");
    EXPECT_EQ(host().MessageBoxes().size(), 2u);

    // The statistics rollout, when open, gets the text again.
    o.object->SetRolloutHWnd(kStatsRollout, parent);
    auto all = [](HWND, FillFlushExchange&) { return 1; };
    // The dialog accepts its defaults unchanged, mode 0, which flushes every entry.
    EXPECT_EQ(FlushCommand(*o.object, parent, all), 1);
    EXPECT_EQ(Held(cache), "0000000000");
    EXPECT_EQ(CacheStatsText(*o.object).rfind(L" Frames: 5, Steps: 2\n", 0), 0u);
}

TEST_F(PublishedInterface, AFileNamedButNotLoadedStillOpensTheDialog) {
    TestObject o;
    o.block->SetValue(pb_filename, 0, L"C:\\gone\\mesh.hmf");
    FillFlushExchange shown;
    auto look = [&](HWND, FillFlushExchange& r) {
        shown = r;
        return 1;
    };
    // A name without a loaded cache still opens the dialog with no frames, end -1 and no
    // subframes, then reports 0 without a message box.
    EXPECT_EQ(FillCommand(*o.object, nullptr, look), 0);  // nothing to fill
    EXPECT_EQ(shown.endFrame, -1);
    EXPECT_EQ(shown.hasSubframes, 0);
    EXPECT_TRUE(host().MessageBoxes().empty());
}

TEST_F(PublishedInterface, LoadCommandAsksBeforeReplacingASharedCache) {
    TestObject o, other;
    const std::wstring path = WriteCache(L"shared.hmf", 3);
    ASSERT_NE(LoadInto(o, path), 0);
    ASSERT_NE(LoadInto(other, path), 0);
    const HWND parent = reinterpret_cast<HWND>(0x2000);
    // Cancel at the sharing question leaves the command at 0 and both objects on the cache they
    // share.
    host().QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(LoadCommand(*o.object, parent, 0), 0);
    ASSERT_EQ(host().MessageBoxes().size(), 1u);
    EXPECT_EQ(host().MessageBoxes()[0].text,
              L"This cache is shared amongst 2 objects\nDo you want to load a new file for all "
              L"objects?");
    EXPECT_EQ(host().MessageBoxes()[0].caption, L"Quillstream - Load");
    EXPECT_EQ(host().MessageBoxes()[0].type, MB_YESNOCANCEL);
    EXPECT_EQ(o.Cache(), other.Cache());
    // Reload never asks.
    EXPECT_EQ(LoadCommand(*o.object, parent, 1), 1);
    EXPECT_EQ(host().MessageBoxes().size(), 1u);
}
