// The Parameters, Adaptive, Cache and Statistics rollouts of an edited object: what they show
// when they open and as the object changes, the In and Out Type boxes, the enabled states of
// the cache buttons and the adaptive groups, and nothing shown once editing ended.
#include <span>
#include <string>

#include "host/INode.h"
#include "host/TextConvert.h"
#include "host/core/Host.h"
#include "tests/support/TestHost.h"
#if QS_HEADLESS_WINDOWS
#include "host/window/headless/PictureText.h"
#include "host/window/headless/WindowSystem.h"
#endif
#include "plugin/CacheCommands.h"
#include "plugin/QuillstreamInterface.h"
#include "registry/HolderAccess.h"
#include "tests/ui/RolloutFixture.h"
#include "ui/AboutRollout.h"
#include "ui/FrameInfo.h"
#include "ui/MissingFilesDialog.h"
#include "ui/SupportDialog.h"

namespace {

using qs_test::TestObject;

class Rollouts : public qs_test::RolloutTest {
protected:
    // Calls a function of the object's published interface without arguments, as a script does.
    static int Script(TestObject& o, FunctionID id) {
        auto* fp = static_cast<FPMixinInterface*>(o.object->GetInterface(QUILLSTREAM_INTERFACE));
        FPParams params;
        FPValue result;
        EXPECT_EQ(fp->Invoke(id, 0, result, &params), FPS_OK);
        return result.i;
    }
};

TEST_F(Rollouts, OpenWithTheTextsOfTheObjectAndItsCache) {
    TestObject o;
    const std::wstring path = WriteCache(L"open.hmf", 10);
    ASSERT_EQ(LoadInto(o, path), 1);
    o.Set(pb_artist, L"Ada");
    o.Set(pb_project, L"Shot 12 / r3");
    o.Set(pb_meshname, L"cloth");
    o.Set(pb_notes, L"two\nlines");
    host().SetTime(480);
    qs_test::Editing editing(o);

    EXPECT_EQ(o.object->RolloutHWnd(kCacheRollout), Window(IDD_CACHE));
    EXPECT_EQ(o.object->RolloutHWnd(kStatsRollout), Window(IDD_STATISTICS));
    EXPECT_EQ(o.object->RolloutHWnd(kAdaptiveRollout), Window(IDD_ADAPTIVE));
    EXPECT_EQ(Text(IDD_CACHE, IDC_FILE_NAME), path);
    EXPECT_EQ(Text(IDD_CACHE, IDC_ARTIST), L"Ada");
    EXPECT_EQ(Text(IDD_CACHE, IDC_PROJECT), L"Shot 12 / r3");
    EXPECT_EQ(Text(IDD_CACHE, IDC_MESH_NAME), L"cloth");
    EXPECT_EQ(Text(IDD_CACHE, IDC_NOTES), L"two\nlines");
    EXPECT_EQ(Text(IDD_PARAMETERS, IDC_PARAM_NOTES), L"two\nlines");
    EXPECT_EQ(Text(IDD_STATISTICS, IDC_STATS_TEXT), CacheStatsText(*o.object));
    EXPECT_EQ(Text(IDD_STATISTICS, IDC_STATS_TEXT).rfind(L" Frames: 10, Steps: 1\n", 0), 0u);
    const FrameInfoTexts texts = BuildFrameInfoTexts(o.Cache(), 480, 3);
    EXPECT_EQ(Text(IDD_STATISTICS, IDC_FRAME_TEXT), texts.frameText);
    EXPECT_EQ(Text(IDD_STATISTICS, IDC_FRAME_TEXT).rfind(L" Frame: 3\n Index: 3\n", 0), 0u);
    EXPECT_EQ(Text(IDD_CACHE, IDC_MEMORY), texts.memoryText);

    // Later changes reach the open rollouts: the file name and notes, by script too.
    o.Set(pb_filename, L"C:\\elsewhere\\other.hmf");
    EXPECT_EQ(Text(IDD_CACHE, IDC_FILE_NAME), L"C:\\elsewhere\\other.hmf");
    o.Set(pb_notes, L"new");
    EXPECT_EQ(Text(IDD_CACHE, IDC_NOTES), L"new");
}

// Every bound control of the parameter block is on its rollout, except the three the Cache
// rollout never carried ("useViewport", "hideBirth", "hideDeath").
TEST_F(Rollouts, TemplatesCarryTheBoundControlsOfTheirMaps) {
    const ParamBlockDesc2& desc = GetQuillstreamParamBlockDesc();
    for (const RolloutDef& rollout : desc.Rollouts()) {
        const DialogTemplate* t = FindDialogResource(kModule, rollout.dialogTemplate);
        if (rollout.mapId == map_about)
            continue;  // the support information's
        ASSERT_NE(t, nullptr) << rollout.dialogTemplate;
        auto has = [t](int id) {
            for (std::size_t i = 0; i < t->controlCount; ++i)
                if (t->controls[i].id == id)
                    return true;
            return false;
        };
        for (int i = 0; i < desc.Count(); ++i) {
            const ParamDef& def = desc.GetParamDef(i);
            if (def.mapId != rollout.mapId)
                continue;
            const bool carried =
                def.id != pb_useViewport && def.id != pb_hideBirth && def.id != pb_hideDeath;
            for (int id : def.controlIds)
                EXPECT_EQ(has(id), carried) << rollout.dialogTemplate << " " << id;
        }
    }
}

#if QS_HEADLESS_WINDOWS  // the headless window system's own layout and picture text
struct PixelBox {
    int left, top, right, bottom;
};

PixelBox PixelsOf(const ControlTemplate& c) {
    using headless::windows::UnitsToPixelsX;
    using headless::windows::UnitsToPixelsY;
    const int left = UnitsToPixelsX(c.x), top = UnitsToPixelsY(c.y);
    return {left, top, left + UnitsToPixelsX(c.width), top + UnitsToPixelsY(c.height)};
}

// Whether the control shows its own text whole: a static within its lines, a button face or a
// check box's label on its one line.
bool ShowsItsTextWhole(const ControlTemplate& c) {
    namespace pt = headless::picture_text;
    const std::wstring text = c.text;
    const PixelBox p = PixelsOf(c);
    const int w = p.right - p.left, h = p.bottom - p.top;
    switch (c.kind) {
        case ControlKind::Static: {
            std::wstring shown, wanted;
            for (const pt::Line& line : pt::LayOut(text, w, h, pt::Wrap::Words))
                for (const pt::Run& run : line)
                    shown += run.text;
            for (wchar_t ch : text)
                if (ch != L' ' && ch != L'\n')
                    wanted += ch;
            std::erase(shown, L' ');
            return shown == wanted;
        }
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::GroupBox:
            return pt::TextWidth(text) <= w - 18;
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            return pt::TextWidth(text) <= w - 4;
        default:
            return true;
    }
}

bool Overlap(const PixelBox& p, const PixelBox& q) {
    return p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
}

// A control whose top left corner is in the group's frame ends in it too.
bool StaysInGroup(const PixelBox& group, const PixelBox& c) {
    const bool starts =
        c.left >= group.left && c.left < group.right && c.top >= group.top && c.top < group.bottom;
    return !starts || (c.right <= group.right && c.bottom <= group.bottom);
}

std::string Named(const ControlTemplate& c) {
    std::string name = WideToUtf8(c.text);
    name += " (" + std::to_string(c.id) + ")";
    return name;
}

// Every label, button and check box of the module's windows shows its text whole in the
// window pictures, no two controls but a group's frame and what it holds overlap (a label never
// runs into the value beside it), and what a group holds stays inside its frame.
TEST_F(Rollouts, EveryTemplateTextFitsItsControlAndNoControlsOverlap) {
    for (int id : std::initializer_list<int>{
             IDD_PARAMETERS, IDD_ADAPTIVE, IDD_CACHE, IDD_STATISTICS, IDD_FILE_SUMMARY,
             IDD_FILL_CACHE, IDD_FLUSH_CACHE, IDD_ABOUT, IDD_SUPPORT, IDD_MISSING_FILES}) {
        const DialogTemplate* t = FindDialogResource(kModule, id);
        ASSERT_NE(t, nullptr) << id;
        const std::span<const ControlTemplate> controls(t->controls, t->controlCount);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const ControlTemplate& a = controls[i];
            EXPECT_TRUE(ShowsItsTextWhole(a)) << id << ": " << Named(a) << " does not fit";
            for (std::size_t j = 0; j < controls.size(); ++j) {
                const ControlTemplate& b = controls[j];
                const bool groupA = a.kind == ControlKind::GroupBox;
                const bool groupB = b.kind == ControlKind::GroupBox;
                if (groupA && !groupB) {
                    EXPECT_TRUE(StaysInGroup(PixelsOf(a), PixelsOf(b)))
                        << id << ": " << Named(b) << " crosses the frame of " << Named(a);
                }
                if (j > i && !groupA && !groupB) {
                    EXPECT_FALSE(Overlap(PixelsOf(a), PixelsOf(b)))
                        << id << ": " << Named(a) << " and " << Named(b) << " overlap";
                }
            }
        }
    }
}

#endif  // QS_HEADLESS_WINDOWS

TEST_F(Rollouts, AnObjectWithoutCacheShowsItEmpty) {
    TestObject o;
    qs_test::Editing editing(o);
    EXPECT_EQ(Text(IDD_STATISTICS, IDC_STATS_TEXT), L"Cache Is Empty");
    EXPECT_EQ(Text(IDD_STATISTICS, IDC_FRAME_TEXT), L" Frame: 0\n No Cache Entry\n");
    EXPECT_EQ(Text(IDD_CACHE, IDC_FILE_NAME), L"");
}

// A load sums the cache's memory, so the memory text is right before the statistics were ever
// built (the Cache rollout opens before the Statistics rollout).
TEST_F(Rollouts, TheMemoryTextKnowsTheTotalRightAfterALoad) {
    TestObject o;
    ASSERT_EQ(LoadInto(o, WriteCache(L"memory.hmf", 200)), 1);
    EXPECT_GT(holder::TotalMemory(*o.Cache()), 0u);
    EXPECT_EQ(BuildMemoryText(o.Cache()),
              MemoryText(0, holder::TotalMemory(*o.Cache()), /*multiFile=*/false));
    EXPECT_NE(BuildMemoryText(o.Cache()), L" 0.0KB / 0.0KB");
}

TEST_F(Rollouts, FrameAndMemoryTextsFollowTheTimeOnlyWhileOpen) {
    TestObject o;
    ASSERT_EQ(LoadInto(o, WriteCache(L"time.hmf", 10)), 1);
    qs_test::Editing editing(o);
    host().SetTime(160 * 7);
    EXPECT_EQ(Text(IDD_STATISTICS, IDC_FRAME_TEXT).rfind(L" Frame: 7\n", 0), 0u);
    editing.End();
    EXPECT_EQ(o.object->RolloutHWnd(kCacheRollout), nullptr);
    EXPECT_EQ(o.object->RolloutHWnd(kStatsRollout), nullptr);
    EXPECT_EQ(Window(IDD_STATISTICS), nullptr);
    host().SetTime(160 * 8);  // nothing is open to show it
    editing.Begin(o);
    EXPECT_EQ(Text(IDD_STATISTICS, IDC_FRAME_TEXT).rfind(L" Frame: 8\n", 0), 0u);
}

TEST_F(Rollouts, TheTypeBoxesShowTheParametersAndWriteBoth) {
    TestObject o;
    o.Set(pb_inType, 1);
    qs_test::Editing editing(o);
    const HWND params = Window(IDD_PARAMETERS);
    for (int id : {IDC_IN_TYPE, IDC_OUT_TYPE})
        EXPECT_EQ(hostcore::Lines(params, id),
                  (std::vector<std::wstring>{L"Hide", L"Hold", L"Repeat"}));
    EXPECT_EQ(hostcore::SelectedLine(params, IDC_IN_TYPE), 1);
    EXPECT_EQ(hostcore::SelectedLine(params, IDC_OUT_TYPE), 0);

    // A script's change shows at once, so that the next choice keeps it.
    o.Set(pb_outType, 2);
    EXPECT_EQ(hostcore::SelectedLine(params, IDC_OUT_TYPE), 2);
    ASSERT_TRUE(hostcore::ChooseLine(params, IDC_IN_TYPE, 0));
    EXPECT_EQ(o.block->GetInt(pb_inType), 0);
    EXPECT_EQ(o.block->GetInt(pb_outType), 2);
    EXPECT_EQ(o.memo.inType, 0);
    EXPECT_EQ(o.memo.outType, 2);

    ASSERT_TRUE(hostcore::ChooseLine(params, IDC_OUT_TYPE, 1));
    EXPECT_EQ(o.block->GetInt(pb_inType), 0);
    EXPECT_EQ(o.block->GetInt(pb_outType), 1);
}

TEST_F(Rollouts, CacheButtonsAreEnabledByFileNameAndEntries) {
    const std::wstring path = WriteCache(L"buttons.hmf", 4);
    const struct {
        const char* what;
        std::wstring filename;
        bool reload;
        bool fillAndFlush;
    } cases[] = {
        {"nothing", L"", false, false},
        {"a file that is gone", qs_test::ScratchPath(L"gone.hmf"), true, false},
        {"a loaded file", path, true, true},
    };
    for (const auto& c : cases) {
        TestObject o;
        if (!c.filename.empty())
            LoadInto(o, c.filename);
        qs_test::Editing editing(o);
        const HWND cache = Window(IDD_CACHE);
        EXPECT_TRUE(hostcore::ControlEnabled(cache, IDC_LOAD)) << c.what;
        EXPECT_EQ(hostcore::ControlEnabled(cache, IDC_RELOAD), c.reload) << c.what;
        EXPECT_EQ(hostcore::ControlEnabled(cache, IDC_FLUSH_CACHE), c.fillAndFlush) << c.what;
        EXPECT_EQ(hostcore::ControlEnabled(cache, IDC_FILL_CACHE), c.fillAndFlush) << c.what;
        editing.End();
    }

    // A load from the rollout enables them at once.
    TestObject o;
    qs_test::Editing editing(o);
    const HWND cache = Window(IDD_CACHE);
    WillChoose(path);
    ASSERT_TRUE(hostcore::PressButton(cache, IDC_LOAD));
    for (int id : {IDC_RELOAD, IDC_FLUSH_CACHE, IDC_FILL_CACHE})
        EXPECT_TRUE(hostcore::ControlEnabled(cache, id)) << id;
}

TEST_F(Rollouts, KeepFileHandleOffClosesTheCachesHandle) {
    TestObject o;
    ASSERT_EQ(LoadInto(o, WriteCache(L"handle.hmf", 3)), 1);
    ASSERT_NE(o.Cache()->GetEntry(1), nullptr);
    ASSERT_TRUE(o.Cache()->HasReadHandle());
    qs_test::Editing editing(o);
    ASSERT_TRUE(hostcore::PressButton(Window(IDD_CACHE), IDC_KEEP_HANDLE));
    EXPECT_EQ(o.block->GetInt(pb_keepHandle), 0);
    EXPECT_FALSE(o.Cache()->HasReadHandle());
}

// Before: after a script's UpdateFile, fill or flush the open rollouts kept their old texts
// (Fill, Flush and Reload disabled, the memory text at 0.0KB) until they were opened again.
TEST_F(Rollouts, AScriptsLoadFillAndFlushShowInTheOpenRollouts) {
    const std::wstring path = WriteCache(L"scripted.hmf", 6);
    TestObject o, other;
    qs_test::Editing editing(o);
    const HWND cache = Window(IDD_CACHE);
    o.Set(pb_filename, path.c_str());
    ASSERT_EQ(Script(o, qs_updateFile), TRUE);
    for (int id : {IDC_RELOAD, IDC_FLUSH_CACHE, IDC_FILL_CACHE})
        EXPECT_TRUE(hostcore::ControlEnabled(cache, id)) << id;
    EXPECT_NE(Text(IDD_STATISTICS, IDC_STATS_TEXT), L"Cache Is Empty");

    // A script acting on another object of the cache shows in the open rollouts too.
    other.Set(pb_filename, path.c_str());
    ASSERT_EQ(Script(other, qs_updateFile), TRUE);
    ASSERT_EQ(other.Cache(), o.Cache());
    EXPECT_NE(Text(IDD_STATISTICS, IDC_STATS_TEXT).find(L"Instances: 2"), std::wstring::npos);
    ASSERT_EQ(Script(other, qs_fillAll), TRUE);
    ASSERT_GT(holder::LoadedMemory(*o.Cache()), 0u);
    EXPECT_EQ(Text(IDD_CACHE, IDC_MEMORY), BuildMemoryText(o.Cache()));
    ASSERT_EQ(Script(o, qs_flushAll), TRUE);
    EXPECT_EQ(Text(IDD_CACHE, IDC_MEMORY), BuildMemoryText(o.Cache()));
    EXPECT_EQ(Text(IDD_CACHE, IDC_MEMORY).rfind(L" 0.0KB / ", 0), 0u);

    // Before: a script's Reload refreshed no open rollout of the objects sharing the cache.
    ASSERT_EQ(WriteCache(L"scripted.hmf", 9), path);
    ASSERT_EQ(Script(other, qs_reload), TRUE);
    EXPECT_NE(Text(IDD_STATISTICS, IDC_STATS_TEXT).find(L"Frames: 9"), std::wstring::npos)
        << Text(IDD_STATISTICS, IDC_STATS_TEXT);
}

// Before: a new object's verts counts (0, below their range) were applied as every vertex while
// the rollout showed "Every 2 verts".
TEST_F(Rollouts, TheAdaptiveRolloutShowsTheStrideInEffect) {
    TestObject o;
    INode* node = host().GetScene().CreateNode(o.object, L"Cloth01");
    host().SelectNode(*node, true);
    qs_test::Editing editing(o);
    const HWND adaptive = Window(IDD_ADAPTIVE);
    const std::wstring shown = hostcore::ControlText(adaptive, 1011);
    ASSERT_TRUE(hostcore::PressButton(adaptive, 3097));  // "Every" N verts, when selected
    ASSERT_EQ(o.block->GetInt(pb_selectedAdaptiveType), kAdaptEveryVerts);
    EXPECT_EQ(o.state.adaptive.vertexMode, 1);
    EXPECT_EQ(std::to_wstring(o.state.adaptive.skipFactor), shown);
    editing.End();
    host().GetScene().Clear();
}

// The non-selected and playback groups follow "Use Selected Setting"; the selected group is
// always enabled.
TEST_F(Rollouts, AdaptiveGroupsAreEnabledUnlessTheyFollowTheSelectedOne) {
    const int selected[] = {3140, 3090, 3097, 3141, 1004, 1218, 1011, 1225, 1005, 1219, 3142, 3143};
    const int nonSelected[] = {3087, 3094, 3099, 3093, 1224, 1223,
                               1229, 1221, 1010, 1009, 1015, 1007};
    const int playback[] = {3086, 3091, 3100, 3092, 1222, 1230, 1220, 1008, 1016, 1006};
    auto expectEnabled = [](HWND rollout, const auto& ids, bool enabled, const char* what) {
        for (int id : ids)
            EXPECT_EQ(hostcore::ControlEnabled(rollout, id), enabled) << what << " " << id;
    };
    const struct {
        int useSelectedNon;
        int useSelectedPlayback;
    } regimes[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& r : regimes) {
        SCOPED_TRACE(testing::Message()
                     << "non " << r.useSelectedNon << " playback " << r.useSelectedPlayback);
        // As the rollout opens...
        TestObject o;
        o.Set(pb_useSelectedNon, r.useSelectedNon);
        o.Set(pb_useSelectedPlayback, r.useSelectedPlayback);
        qs_test::Editing editing(o);
        HWND adaptive = Window(IDD_ADAPTIVE);
        expectEnabled(adaptive, selected, true, "selected");
        expectEnabled(adaptive, nonSelected, !r.useSelectedNon, "non-selected");
        expectEnabled(adaptive, playback, !r.useSelectedPlayback, "playback");
        editing.End();

        // ...and when the flags change while it is open, by the check boxes or by script.
        TestObject other;
        editing.Begin(other);
        adaptive = Window(IDD_ADAPTIVE);
        if (r.useSelectedNon) {
            EXPECT_TRUE(hostcore::PressButton(adaptive, 3150));
        }
        other.Set(pb_useSelectedPlayback, r.useSelectedPlayback);
        expectEnabled(adaptive, selected, true, "selected, changed");
        expectEnabled(adaptive, nonSelected, !r.useSelectedNon, "non-selected, changed");
        expectEnabled(adaptive, playback, !r.useSelectedPlayback, "playback, changed");
        editing.End();
    }
}

}  // namespace
