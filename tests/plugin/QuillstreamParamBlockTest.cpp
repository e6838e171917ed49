// The descriptor table against the published list of parameters, and a new block's values.
#include <gtest/gtest.h>

#include <cwchar>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plugin/QuillstreamParamBlock.h"

namespace {

// Short aliases for the flag constants so each row fits on one line; rows combine them with
// bitwise OR, as frameScale's A | R does.
constexpr int A = P_ANIMATABLE, R = P_RESET_DEFAULT, V = P_VARIABLE_SIZE, N = P_NO_INIT;

// One expected parameter definition: the first test compares it field by field with the
// descriptor's ParamDef at the same position, and the last test reads its type and default back
// from a new block.
struct Row {
    ParamID id;
    const wchar_t* name;
    ParamType2 type;
    int flags;
    std::optional<double> def;  // nullopt: no declared default
    // nullopt here means the definition must carry no range; the test compares it directly with
    // def.range.
    std::optional<ParamRange> range;
    const wchar_t* localName;
    // Compared with def.localNameId as a plain number; the test says nothing else about it.
    int localNameId;
};

// Lets the one token fill both the default and the range columns of a row.
constexpr std::nullopt_t none = std::nullopt;
// Builds a ParamRange from its low and high bounds by aggregate initialisation, e.g. Rg(1, 120)
// for samples.
ParamRange Rg(double lo, double hi) {
    return {lo, hi};
}

// In declaration order.
const std::vector<Row>& Expected() {
    // Function-local static: built once on first call and shared by every test. Its order is the
    // descriptor's declaration order, not id order (useViewport, id 29, comes first), because the
    // first test indexes both by the same position.
    static const std::vector<Row> rows = {
        {29, L"useViewport", TYPE_BOOL, 0, 0, none, L"ViewportMesh", 30316},
        {0, L"radius", TYPE_FLOAT, 0, 3.0, none, L"Radius", 30284},
        {1, L"showGizmo", TYPE_BOOL, R, 1, none, L"Show Gizmo", 30293},
        {2, L"showCache", TYPE_BOOL, 0, 1, none, L"Show Cache", 30294},
        {3, L"showLabel", TYPE_BOOL, 0, 0, none, L"Show Label", 30300},
        {5, L"nodeList", TYPE_INODE_TAB, V, none, none, L"NodeList", 30271},
        {9, L"samples", TYPE_INT, 0, 1, Rg(1, 120), L"Samples", 30292},
        {10, L"timeType", TYPE_INT, 0, 0, Rg(0, 2), L"TimeType", 30280},
        {11, L"frameOffset", TYPE_INT, R, 0, Rg(-99999, 99999), L"Frame Offset", 30265},
        {58, L"frameScale", TYPE_FLOAT, A | R, 1.0, Rg(-1.0, 100.0), L"Frame Scale", 30353},
        {12, L"frameTrackview", TYPE_TIMEVALUE, A, 0, none, L"Trackview Frame", 30281},
        {14, L"strength", TYPE_FLOAT, A, 1.0, Rg(0.001, 1000.0), L"Strength", 30283},
        {13, L"strengthType", TYPE_INT, 0, 0, Rg(0, 1), L"StrengthType", 30285},
        {15, L"inType", TYPE_INT, 0, 0, Rg(0, 2), L"inType", 30295},
        {16, L"outType", TYPE_INT, 0, 0, Rg(0, 2), L"outType", 30296},
        {17, L"filename", TYPE_STRING, R, none, none, L"Filename", 30297},
        {20, L"artist", TYPE_STRING, R, none, none, L"Artist", 30301},
        {21, L"project", TYPE_STRING, R, none, none, L"Project", 30302},
        {22, L"meshname", TYPE_STRING, R, none, none, L"Mesh Name", 30303},
        {23, L"notes", TYPE_STRING, R, none, none, L"Notes", 30304},
        {24, L"interpolateViewport", TYPE_BOOL, 0, 0, none, L"Interpolate Viewport", 30307},
        {25, L"interpolateRender", TYPE_BOOL, 0, 0, none, L"Interpolate Render", 30308},
        {26, L"renderCache", TYPE_BOOL, 0, 1, none, L"Render Cache", 30312},
        {30, L"hideBirth", TYPE_BOOL, 0, 0, none, L"HideBirth", 30317},
        {31, L"hideDeath", TYPE_BOOL, 0, 0, none, L"HideDeath", 30318},
        {32, L"keepHandle", TYPE_BOOL, 0, 1, none, L"KeepFileHandle", 30319},
        {33, L"showEveryNFrames", TYPE_TIMEVALUE, 0, 1, Rg(1, 9999), L"Show N Frames", 30320},
        {34, L"useAllPFEvents", TYPE_BOOL, 0, 1, none, L"Use All PF Events", 30266},
        {35, L"pfEventList", TYPE_INODE_TAB, V | N, none, none, L"PF Events", 30267},
        {37, L"selectedAdaptiveType", TYPE_INT, 0, 0, Rg(0, 3), L"SelectedAdaptiveType", 30323},
        {38, L"selectedDrawTime", TYPE_FLOAT, 0, 1.0, Rg(0.01, 100.0), L"SelectedDrawTime", 30326},
        {39, L"selectedFaces", TYPE_INT, 0, 2, Rg(2, 100), L"SelectedFaces", 30341},
        {41, L"selectedVerts", TYPE_INT, 0, none, Rg(2, 100), L"SelectedVerts", 30342},
        {40, L"selectedMax", TYPE_INT, 0, 50, Rg(2, 100), L"SelectedMax", 30343},
        {42, L"nonselectedAdaptiveType", TYPE_INT, 0, 0, Rg(0, 3), L"NonSelectedAdaptiveType",
         30324},
        {43, L"nonselectedDrawTime", TYPE_FLOAT, 0, 1.0, Rg(0.01, 100.0), L"NonSelectedDrawTime",
         30327},
        {44, L"nonselectedFaces", TYPE_INT, 0, 2, Rg(2, 100), L"NonselectedFaces", 30344},
        {46, L"nonselectedVerts", TYPE_INT, 0, none, Rg(2, 100), L"NonselectedVerts", 30345},
        {45, L"nonselectedMax", TYPE_INT, 0, 50, Rg(2, 100), L"NonselectedMax", 30346},
        {47, L"playbbackAdaptiveType", TYPE_INT, 0, 0, Rg(0, 3), L"PlaybackAdaptiveType", 30325},
        {48, L"playbackFaces", TYPE_INT, 0, 2, Rg(2, 100), L"PlaybackFaces", 30347},
        {50, L"playbackVerts", TYPE_INT, 0, none, Rg(2, 100), L"PlaybackVerts", 30348},
        {49, L"playbackMax", TYPE_INT, 0, 50, Rg(2, 100), L"PlaybackMax", 30349},
        {55, L"useSelectedNon", TYPE_BOOL, 0, 0, none, L"UseSelectedNon", 30350},
        {56, L"useSelectedPlayback", TYPE_BOOL, 0, 0, none, L"UseSelectedPlayback", 30351},
        {57, L"maintainFrameRate", TYPE_BOOL, 0, 1, none, L"MaintainFrameRate", 30352},
    };
    return rows;
}

// Converts each wide character to char one at a time, which keeps ASCII names intact; used only to
// label failure messages.
std::string Narrow(const wchar_t* w) {
    return std::string(w, w + std::wcslen(w));
}

}  // namespace

TEST(QuillstreamParamBlockDesc, EveryParameterMatchesTheTableInDeclarationOrder) {
    const ParamBlockDesc2& desc = GetQuillstreamParamBlockDesc();
    // The block's own identity: internal name, id 0 and local name id 0.
    EXPECT_STREQ(desc.IntName(), L"QuillstreamParameters");
    EXPECT_EQ(desc.ID(), 0);
    EXPECT_EQ(desc.LocalNameId(), 0);
    // ASSERT rather than EXPECT, so that a count mismatch ends the test before the loop indexes
    // Expected() past its end.
    ASSERT_EQ(desc.Count(), static_cast<int>(Expected().size()));

    for (int i = 0; i < desc.Count(); ++i) {
        const Row& row = Expected()[i];
        // Every failure inside this iteration is labelled with the parameter's name.
        SCOPED_TRACE(Narrow(row.name));
        const ParamDef& def = desc.GetParamDef(i);
        EXPECT_EQ(def.id, row.id);
        // Lookup by id must return the very object that positional lookup returns, so the two
        // indexes cannot drift apart.
        EXPECT_EQ(desc.GetParamDefByID(row.id), &def);
        EXPECT_STREQ(def.internalName, row.name);
        EXPECT_EQ(def.type, row.type);
        EXPECT_EQ(def.flags, row.flags);
        // A row with no default, such as nodeList or selectedVerts, must have defaultDeclared
        // false and a stored defaultValue of 0.0, which value_or supplies.
        EXPECT_EQ(def.defaultDeclared, row.def.has_value());
        EXPECT_EQ(def.defaultValue, row.def.value_or(0.0));
        EXPECT_EQ(def.range, row.range);
        EXPECT_STREQ(def.localName, row.localName);
        EXPECT_EQ(def.localNameId, row.localNameId);
    }
}

// The first loop gathers every id the table declares, so the scan below checks only the gaps.
TEST(QuillstreamParamBlockDesc, UnusedIdsResolveToNothing) {
    const ParamBlockDesc2& desc = GetQuillstreamParamBlockDesc();
    std::set<int> used;
    for (const Row& row : Expected())
        used.insert(row.id);
    // Scans from -1 up to 70, so it covers the gaps (4, 6 to 8, 18, 19 and others), one id below
    // zero, and ids past the highest declared one.
    for (int id = -1; id <= 70; ++id) {
        if (used.count(id))
            continue;
        // Both lookups must miss: by id it returns nullptr, and by index it returns -1.
        EXPECT_EQ(desc.GetParamDefByID(static_cast<ParamID>(id)), nullptr) << id;
        EXPECT_EQ(desc.IDtoIndex(static_cast<ParamID>(id)), -1) << id;
    }
    // 58 is the largest id in the table (frameScale), even though frameScale is not declared last.
    EXPECT_EQ(pb_lastParamId, 58);
}

TEST(QuillstreamParamBlockDesc, ControlsAreBoundToTheirRolloutItems) {
    // Expected UI binding of one parameter.
    struct Binding {
        ParamID id;
        // The rollout the control sits in; these are the map ids listed in
        // RolloutsInCreationOrder.
        MapID map;
        ParamControlType control;
        EditSpinnerType edit;
        // Control item ids in order: spinners list two, radio groups one per choice, and
        // checkboxes and node list boxes one.
        std::vector<int> ids;
        // Spinner step, compared with EXPECT_FLOAT_EQ; 0 for controls that are not spinners.
        float step;
    };
    const Binding bindings[] = {
        {pb_radius, 0, TYPE_SPINNER, EDITTYPE_FLOAT, {1000, 1212}, 1.0f},
        {pb_showGizmo, 0, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {3075}, 0},
        {pb_showLabel, 0, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {3077}, 0},
        {pb_showCache, 0, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {3076}, 0},
        {pb_interpolateViewport, 0, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {3103}, 0},
        {pb_showEveryNFrames, 0, TYPE_SPINNER, EDITTYPE_INT, {1003, 1217}, 1.0f},
        {pb_renderCache, 0, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {3079}, 0},
        {pb_interpolateRender, 0, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {3104}, 0},
        {pb_timeType, 0, TYPE_RADIO, EDITTYPE_NONE, {3084, 3088, 3092}, 0},
        {pb_frameOffset, 0, TYPE_SPINNER, EDITTYPE_INT, {1001, 1215}, 1.0f},
        {pb_frameScale, 0, TYPE_SPINNER, EDITTYPE_FLOAT, {1004, 1219}, 0.1f},
        {pb_strength, 0, TYPE_SPINNER, EDITTYPE_FLOAT, {1002, 1214}, 1.0f},
        {pb_strengthType, 0, TYPE_RADIO, EDITTYPE_NONE, {3085, 3089}, 0},
        {pb_selectedAdaptiveType, 1, TYPE_RADIO, EDITTYPE_NONE, {3140, 3090, 3097, 3141}, 0},
        {pb_selectedFaces, 1, TYPE_SPINNER, EDITTYPE_INT, {1004, 1218}, 1.0f},
        {pb_selectedVerts, 1, TYPE_SPINNER, EDITTYPE_INT, {1011, 1225}, 1.0f},
        {pb_selectedDrawTime, 1, TYPE_SPINNER, EDITTYPE_FLOAT, {1005, 1219}, 0.25f},
        {pb_selectedMax, 1, TYPE_SPINNER, EDITTYPE_INT, {3142, 3143}, 1.0f},
        {pb_useSelectedNon, 1, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {3150}, 0},
        {pb_nonselectedAdaptiveType, 1, TYPE_RADIO, EDITTYPE_NONE, {3087, 3094, 3099, 3093}, 0},
        {pb_nonselectedFaces, 1, TYPE_SPINNER, EDITTYPE_INT, {1009, 1223}, 1.0f},
        {pb_nonselectedVerts, 1, TYPE_SPINNER, EDITTYPE_INT, {1015, 1229}, 1.0f},
        {pb_nonselectedDrawTime, 1, TYPE_SPINNER, EDITTYPE_FLOAT, {1010, 1224}, 0.25f},
        {pb_nonselectedMax, 1, TYPE_SPINNER, EDITTYPE_INT, {1007, 1221}, 1.0f},
        {pb_useSelectedPlayback, 1, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {3151}, 0},
        {pb_playbbackAdaptiveType, 1, TYPE_RADIO, EDITTYPE_NONE, {3086, 3091, 3100, 3092}, 0},
        {pb_playbackFaces, 1, TYPE_SPINNER, EDITTYPE_INT, {1008, 1222}, 1.0f},
        {pb_playbackVerts, 1, TYPE_SPINNER, EDITTYPE_INT, {1016, 1230}, 1.0f},
        {pb_playbackMax, 1, TYPE_SPINNER, EDITTYPE_INT, {1006, 1220}, 1.0f},
        {pb_keepHandle, 3, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {3102}, 0},
        {pb_maintainFrameRate, 3, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {3103}, 0},
        {pb_useViewport, 3, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {3130}, 0},
        {pb_hideBirth, 3, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {3098}, 0},
        {pb_hideDeath, 3, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {3101}, 0},
        {pb_nodeList, 2, TYPE_NODELISTBOX, EDITTYPE_NONE, {1008}, 0},
        {pb_useAllPFEvents, 2, TYPE_SINGLECHECKBOX, EDITTYPE_NONE, {1005}, 0},
        {pb_pfEventList, 2, TYPE_NODELISTBOX, EDITTYPE_NONE, {1010}, 0},
    };
    const ParamBlockDesc2& desc = GetQuillstreamParamBlockDesc();
    // Collects the bound ids so that the second loop can tell which parameters must have no
    // control.
    std::set<ParamID> bound;
    for (const Binding& b : bindings) {
        const ParamDef* def = desc.GetParamDefByID(b.id);
        // ASSERT stops the test before def is dereferenced when an id is unknown to the
        // descriptor.
        ASSERT_NE(def, nullptr) << b.id;
        SCOPED_TRACE(Narrow(def->internalName));
        EXPECT_EQ(def->mapId, b.map);
        EXPECT_EQ(def->control, b.control);
        EXPECT_EQ(def->editType, b.edit);
        EXPECT_EQ(def->controlIds, b.ids);
        EXPECT_FLOAT_EQ(def->spinnerStep, b.step);
        bound.insert(b.id);
    }
    // The rest (samples, frameTrackview, the in/out types and the texts) have no control.
    for (int i = 0; i < desc.Count(); ++i) {
        const ParamDef& def = desc.GetParamDef(i);
        if (bound.count(def.id))
            continue;
        // An unbound parameter must carry both TYPE_NO_CONTROL and an empty id list.
        EXPECT_EQ(def.control, TYPE_NO_CONTROL) << Narrow(def.internalName);
        EXPECT_TRUE(def.controlIds.empty()) << Narrow(def.internalName);
    }
    // 46 rows less 37 bindings leaves 9 unbound. bound is a set, so listing one id twice in
    // bindings would shrink it and break this count.
    EXPECT_EQ(desc.Count() - static_cast<int>(bound.size()), 9);
}

TEST(QuillstreamParamBlockDesc, RolloutsInCreationOrder) {
    // Expected rollout: its map id, dialog template, title resource id, title text and whether it
    // starts collapsed.
    struct Expect {
        MapID map;
        int dialogTemplate, titleId;
        const wchar_t* title;
        bool rolledUp;
    } expected[] = {
        {0, 180, 30270, L"Parameters", false}, {1, 205, 30322, L"Adaptive", false},
        {3, 192, 30275, L"Cache", false},      {5, 191, 30314, L"Statistics", true},
        {4, 182, 30276, L"About", true},
    };
    const auto& rollouts = GetQuillstreamParamBlockDesc().Rollouts();
    // Checks the count first so that expected[i] is never read past its end; std::size gives the
    // array's length.
    ASSERT_EQ(rollouts.size(), std::size(expected));
    for (size_t i = 0; i < rollouts.size(); ++i) {
        EXPECT_EQ(rollouts[i].mapId, expected[i].map);
        EXPECT_EQ(rollouts[i].dialogTemplate, expected[i].dialogTemplate);
        EXPECT_EQ(rollouts[i].titleId, expected[i].titleId);
        EXPECT_STREQ(rollouts[i].title, expected[i].title);
        EXPECT_EQ(rollouts[i].rolledUp, expected[i].rolledUp);
    }
}

// A freshly created block is read back parameter by parameter and must hold each row's default.
TEST(QuillstreamParamBlock, NewBlockHoldsEveryDefault) {
    auto pb = CreateQuillstreamParamBlock();
    for (const Row& row : Expected()) {
        SCOPED_TRACE(Narrow(row.name));
        // Starts at FOREVER; GetValue narrows it to the value's validity at time 0, so it stays
        // FOREVER only while no parameter is animated.
        Interval valid = FOREVER;
        if (row.type == TYPE_FLOAT) {
            // Seeded with -1 so that a GetValue that leaves it untouched fails the comparison.
            float f = -1.0f;
            ASSERT_TRUE(pb->GetValue(row.id, 0, f, valid));
            // Dereferences without a check: every TYPE_FLOAT row declares a default. Both sides go
            // through the same float cast, so exact equality holds.
            EXPECT_EQ(f, static_cast<float>(*row.def));
        } else if (row.type == TYPE_STRING) {
            // String parameters declare no default, yet must read back as a non-null, empty
            // string.
            const wchar_t* s = pb->GetStr(row.id);
            ASSERT_NE(s, nullptr);
            EXPECT_STREQ(s, L"");
        } else if (row.type == TYPE_INODE_TAB) {
            // Node tables start with no entries, and reading index 0 of an empty table yields
            // nullptr.
            EXPECT_EQ(pb->Count(row.id), 0);
            EXPECT_EQ(pb->GetINode(row.id, 0, 0), nullptr);
        } else {
            // Bools, ints and time values all read through the int overload. value_or(0.0) covers
            // the three Verts rows, which declare no default.
            int v = -1;
            ASSERT_TRUE(pb->GetValue(row.id, 0, v, valid));
            EXPECT_EQ(v, static_cast<int>(row.def.value_or(0.0)));
        }
        EXPECT_EQ(valid, FOREVER);  // nothing is animated yet
    }
    // No declared default: 0, below the 2..100 range, until something is written.
    for (ParamID id : {pb_selectedVerts, pb_nonselectedVerts, pb_playbackVerts})
        EXPECT_EQ(pb->GetInt(id), 0);
}
