// The parameter table of the object: ids, names, types, defaults, ranges, display names and
// the controls of the automatic rollouts.
#include "plugin/QuillstreamParamBlock.h"

#include <initializer_list>
#include <utility>

namespace {

// Builds one table row readably: the identity first, then what applies.
class Param {
public:
    // Only the identity is set here. Default, range, table count and control binding keep
    // ParamDef's own values until chained calls set them.
    Param(ParamID id, const wchar_t* name, ParamType2 type, int flags, int nameId,
          const wchar_t* localName) {
        d_.id = id;
        d_.internalName = name;
        d_.type = type;
        d_.flags = flags;
        d_.localNameId = nameId;
        d_.localName = localName;
    }
    // Each setter is &&-qualified and returns the moved object, so a row is built in one
    // expression on a temporary without copying ParamDef. defaultDeclared marks that a default was
    // given, and rows never calling Default leave it unset.
    Param&& Default(double v) && {
        d_.defaultDeclared = true;
        d_.defaultValue = v;
        return std::move(*this);
    }
    // Ranges are stored as doubles for every type, ints and time values included.
    Param&& Range(double lo, double hi) && {
        d_.range = ParamRange{lo, hi};
        return std::move(*this);
    }
    // The initial entry count of a table parameter. Both node tables start empty.
    Param&& Table(int initialCount) && {
        d_.initialTableCount = initialCount;
        return std::move(*this);
    }
    // The edit box id comes before the spinner id, and step is the spinner's increment.
    Param&& Spinner(MapID map, EditSpinnerType edit, int editId, int spinnerId, float step) && {
        return std::move(*this).Bind(map, TYPE_SPINNER, {editId, spinnerId}, edit, step);
    }
    Param&& CheckBox(MapID map, int id) && {
        return std::move(*this).Bind(map, TYPE_SINGLECHECKBOX, {id});
    }
    // The ids are passed in the order given, one per choice.
    Param&& Radio(MapID map, std::initializer_list<int> ids) && {
        return std::move(*this).Bind(map, TYPE_RADIO, ids);
    }
    // A list box without add, replace or delete buttons.
    Param&& NodeList(MapID map, int id) && {
        return std::move(*this).Bind(map, TYPE_NODELISTBOX, {id});
    }
    // The conversion moves d_ out, so the Param is spent once add receives the row.
    operator ParamDef() && { return std::move(d_); }

private:
    // Bind is the one place a control is recorded. Non-spinner controls get EDITTYPE_NONE and a
    // zero step.
    Param&& Bind(MapID map, ParamControlType control, std::initializer_list<int> ids,
                 EditSpinnerType edit = EDITTYPE_NONE, float step = 0.0f) && {
        d_.mapId = map;
        d_.control = control;
        d_.controlIds = ids;
        d_.editType = edit;
        d_.spinnerStep = step;
        return std::move(*this);
    }
    ParamDef d_;
};

// One-letter flags keep the rows short. They combine with |, as A | R does on frameScale.
constexpr int A = P_ANIMATABLE;
constexpr int R = P_RESET_DEFAULT;
constexpr int V = P_VARIABLE_SIZE;
constexpr int N = P_NO_INIT;

ParamBlockDesc2 BuildDesc() {
    // Five rollouts under their map ids. Statistics and About are the only ones passing true.
    std::vector<RolloutDef> rollouts = {
        {map_parameters, 180, 30270, L"Parameters", false},
        {map_adaptive, 205, 30322, L"Adaptive", false},
        {map_cache, 192, 30275, L"Cache", false},
        {map_statistics, 191, 30314, L"Statistics", true},
        {map_about, 182, 30276, L"About", true},
    };

    // Declaration order: the order scripts list the parameters in.
    std::vector<ParamDef> params;
    // add takes the row by value and moves it in, so the vector owns each ParamDef.
    auto add = [&params](ParamDef def) { params.push_back(std::move(def)); };

    add(Param(pb_useViewport, L"useViewport", TYPE_BOOL, 0, 30316, L"ViewportMesh")
            .Default(FALSE)
            .CheckBox(map_cache, 3130));
    add(Param(pb_radius, L"radius", TYPE_FLOAT, 0, 30284, L"Radius")
            .Default(3.0)
            .Spinner(map_parameters, EDITTYPE_FLOAT, 1000, 1212, 1.0f));
    add(Param(pb_showGizmo, L"showGizmo", TYPE_BOOL, R, 30293, L"Show Gizmo")
            .Default(TRUE)
            .CheckBox(map_parameters, 3075));
    add(Param(pb_showCache, L"showCache", TYPE_BOOL, 0, 30294, L"Show Cache")
            .Default(TRUE)
            .CheckBox(map_parameters, 3076));
    add(Param(pb_showLabel, L"showLabel", TYPE_BOOL, 0, 30300, L"Show Label")
            .Default(FALSE)
            .CheckBox(map_parameters, 3077));
    // nodeList is variable-size and starts empty. The interface's AddObject, RemoveObject,
    // ObjectCount and GetObject all work on it.
    add(Param(pb_nodeList, L"nodeList", TYPE_INODE_TAB, V, 30271, L"NodeList")
            .Table(0)
            .NodeList(map_nodes, 1008));
    // samples has no control binding; its values run from 1 to 120.
    add(Param(pb_samples, L"samples", TYPE_INT, 0, 30292, L"Samples").Default(1).Range(1, 120));
    // Three radio ids for values 0 to 2. The mirror copies timeType, and DumpInterval skips the
    // time mapping when it is 0.
    add(Param(pb_timeType, L"timeType", TYPE_INT, 0, 30280, L"TimeType")
            .Default(0)
            .Range(0, 2)
            .Radio(map_parameters, {3084, 3088, 3092}));
    add(Param(pb_frameOffset, L"frameOffset", TYPE_INT, R, 30265, L"Frame Offset")
            .Default(0)
            .Range(-99999, 99999)
            .Spinner(map_parameters, EDITTYPE_INT, 1001, 1215, 1.0f));
    // frameScale is animatable and may go down to -1. It is not mirrored, so FindMirroredParam
    // returns null for it.
    add(Param(pb_frameScale, L"frameScale", TYPE_FLOAT, A | R, 30353, L"Frame Scale")
            .Default(1.0)
            .Range(-1.0, 100.0)
            .Spinner(map_parameters, EDITTYPE_FLOAT, 1004, 1219, 0.1f));
    // An animatable time value with no control binding, defaulting to 0.
    add(Param(pb_frameTrackview, L"frameTrackview", TYPE_TIMEVALUE, A, 30281, L"Trackview Frame")
            .Default(0));
    add(Param(pb_strength, L"strength", TYPE_FLOAT, A, 30283, L"Strength")
            .Default(1.0)
            .Range(0.001, 1000.0)
            .Spinner(map_parameters, EDITTYPE_FLOAT, 1002, 1214, 1.0f));
    // 0 or 1, the same span ClampStrengthType keeps in the mirror.
    add(Param(pb_strengthType, L"strengthType", TYPE_INT, 0, 30285, L"StrengthType")
            .Default(0)
            .Range(0, 1)
            .Radio(map_parameters, {3085, 3089}));
    // The in and out types are shown in combo boxes that the rollout fills and reads itself.
    add(Param(pb_inType, L"inType", TYPE_INT, 0, 30295, L"inType").Default(0).Range(0, 2));
    // ReadRangeTypes and WriteRangeTypes carry this and inType at time 0.
    add(Param(pb_outType, L"outType", TYPE_INT, 0, 30296, L"outType").Default(0).Range(0, 2));
    // Shown as text by the Cache rollout, bound to no control.
    add(Param(pb_filename, L"filename", TYPE_STRING, R, 30297, L"Filename"));
    add(Param(pb_artist, L"artist", TYPE_STRING, R, 30301, L"Artist"));
    add(Param(pb_project, L"project", TYPE_STRING, R, 30302, L"Project"));
    add(Param(pb_meshname, L"meshname", TYPE_STRING, R, 30303, L"Mesh Name"));
    // None of the five strings declares a default. ReadFileInfoParams reads them in its own order,
    // not this one.
    add(Param(pb_notes, L"notes", TYPE_STRING, R, 30304, L"Notes"));
    // Check box id 3103 is bound again by maintainFrameRate, but that one is under map_cache, not
    // map_parameters.
    add(Param(pb_interpolateViewport, L"interpolateViewport", TYPE_BOOL, 0, 30307,
              L"Interpolate Viewport")
            .Default(FALSE)
            .CheckBox(map_parameters, 3103));
    add(Param(pb_interpolateRender, L"interpolateRender", TYPE_BOOL, 0, 30308,
              L"Interpolate Render")
            .Default(FALSE)
            .CheckBox(map_parameters, 3104));
    add(Param(pb_renderCache, L"renderCache", TYPE_BOOL, 0, 30312, L"Render Cache")
            .Default(TRUE)
            .CheckBox(map_parameters, 3079));
    add(Param(pb_hideBirth, L"hideBirth", TYPE_BOOL, 0, 30317, L"HideBirth")
            .Default(FALSE)
            .CheckBox(map_cache, 3098));
    add(Param(pb_hideDeath, L"hideDeath", TYPE_BOOL, 0, 30318, L"HideDeath")
            .Default(FALSE)
            .CheckBox(map_cache, 3101));
    add(Param(pb_keepHandle, L"keepHandle", TYPE_BOOL, 0, 30319, L"KeepFileHandle")
            .Default(TRUE)
            .CheckBox(map_cache, 3102));
    // A time value defaulting to 1 with range 1 to 9999, edited through an int spinner. The mirror
    // reads it with GetTimeValue.
    add(Param(pb_showEveryNFrames, L"showEveryNFrames", TYPE_TIMEVALUE, 0, 30320, L"Show N Frames")
            .Default(1)
            .Range(1, 9999)
            .Spinner(map_parameters, EDITTYPE_INT, 1003, 1217, 1.0f));
    add(Param(pb_useAllPFEvents, L"useAllPFEvents", TYPE_BOOL, 0, 30266, L"Use All PF Events")
            .Default(TRUE)
            .CheckBox(map_nodes, 1005));
    // P_NO_INIT joins P_VARIABLE_SIZE here; like nodeList it starts with no entries.
    add(Param(pb_pfEventList, L"pfEventList", TYPE_INODE_TAB, V | N, 30267, L"PF Events")
            .Table(0)
            .NodeList(map_nodes, 1010));

    // Values 0 to 3, one radio id each. Playback's group below reuses 3092, which timeType also
    // binds, but under map_adaptive.
    add(Param(pb_selectedAdaptiveType, L"selectedAdaptiveType", TYPE_INT, 0, 30323,
              L"SelectedAdaptiveType")
            .Default(0)
            .Range(0, 3)
            .Radio(map_adaptive, {3140, 3090, 3097, 3141}));
    // Spinner id 1219 is also frameScale's, but that binding is under map_parameters.
    add(Param(pb_selectedDrawTime, L"selectedDrawTime", TYPE_FLOAT, 0, 30326, L"SelectedDrawTime")
            .Default(1.0)
            .Range(0.01, 100.0)
            .Spinner(map_adaptive, EDITTYPE_FLOAT, 1005, 1219, 0.25f));
    // Faces, verts and max share the range 2 to 100 in every group. Faces defaults to 2 and max to
    // 50.
    add(Param(pb_selectedFaces, L"selectedFaces", TYPE_INT, 0, 30341, L"SelectedFaces")
            .Default(2)
            .Range(2, 100)
            .Spinner(map_adaptive, EDITTYPE_INT, 1004, 1218, 1.0f));
    // The three verts counts declare no default and so start at 0, below their range.
    add(Param(pb_selectedVerts, L"selectedVerts", TYPE_INT, 0, 30342, L"SelectedVerts")
            .Range(2, 100)
            .Spinner(map_adaptive, EDITTYPE_INT, 1011, 1225, 1.0f));
    add(Param(pb_selectedMax, L"selectedMax", TYPE_INT, 0, 30343, L"SelectedMax")
            .Default(50)
            .Range(2, 100)
            .Spinner(map_adaptive, EDITTYPE_INT, 3142, 3143, 1.0f));

    // These five rows are the ids NonSelectedGroupParams lists. When useSelectedNon is on, the
    // selected group's settings replace them.
    add(Param(pb_nonselectedAdaptiveType, L"nonselectedAdaptiveType", TYPE_INT, 0, 30324,
              L"NonSelectedAdaptiveType")
            .Default(0)
            .Range(0, 3)
            .Radio(map_adaptive, {3087, 3094, 3099, 3093}));
    add(Param(pb_nonselectedDrawTime, L"nonselectedDrawTime", TYPE_FLOAT, 0, 30327,
              L"NonSelectedDrawTime")
            .Default(1.0)
            .Range(0.01, 100.0)
            .Spinner(map_adaptive, EDITTYPE_FLOAT, 1010, 1224, 0.25f));
    add(Param(pb_nonselectedFaces, L"nonselectedFaces", TYPE_INT, 0, 30344, L"NonselectedFaces")
            .Default(2)
            .Range(2, 100)
            .Spinner(map_adaptive, EDITTYPE_INT, 1009, 1223, 1.0f));
    add(Param(pb_nonselectedVerts, L"nonselectedVerts", TYPE_INT, 0, 30345, L"NonselectedVerts")
            .Range(2, 100)
            .Spinner(map_adaptive, EDITTYPE_INT, 1015, 1229, 1.0f));
    add(Param(pb_nonselectedMax, L"nonselectedMax", TYPE_INT, 0, 30346, L"NonselectedMax")
            .Default(50)
            .Range(2, 100)
            .Spinner(map_adaptive, EDITTYPE_INT, 1007, 1221, 1.0f));

    // Scripts use the name "playbbackAdaptiveType" exactly as declared here, so renaming it
    // changes what scripts must call it.
    add(Param(pb_playbbackAdaptiveType, L"playbbackAdaptiveType", TYPE_INT, 0, 30325,
              L"PlaybackAdaptiveType")
            .Default(0)
            .Range(0, 3)
            .Radio(map_adaptive, {3086, 3091, 3100, 3092}));
    // Playback has no draw time row; its four rows are the ids PlaybackGroupParams lists.
    add(Param(pb_playbackFaces, L"playbackFaces", TYPE_INT, 0, 30347, L"PlaybackFaces")
            .Default(2)
            .Range(2, 100)
            .Spinner(map_adaptive, EDITTYPE_INT, 1008, 1222, 1.0f));
    add(Param(pb_playbackVerts, L"playbackVerts", TYPE_INT, 0, 30348, L"PlaybackVerts")
            .Range(2, 100)
            .Spinner(map_adaptive, EDITTYPE_INT, 1016, 1230, 1.0f));
    add(Param(pb_playbackMax, L"playbackMax", TYPE_INT, 0, 30349, L"PlaybackMax")
            .Default(50)
            .Range(2, 100)
            .Spinner(map_adaptive, EDITTYPE_INT, 1006, 1220, 1.0f));

    // Both switches are mirrored and read by ReadSelectedGroupUse. Flipping either re-derives the
    // groups and shows the adaptive rollout again.
    add(Param(pb_useSelectedNon, L"useSelectedNon", TYPE_BOOL, 0, 30350, L"UseSelectedNon")
            .Default(FALSE)
            .CheckBox(map_adaptive, 3150));
    add(Param(pb_useSelectedPlayback, L"useSelectedPlayback", TYPE_BOOL, 0, 30351,
              L"UseSelectedPlayback")
            .Default(FALSE)
            .CheckBox(map_adaptive, 3151));
    add(Param(pb_maintainFrameRate, L"maintainFrameRate", TYPE_BOOL, 0, 30352, L"MaintainFrameRate")
            .Default(TRUE)
            .CheckBox(map_cache, 3103));

    // No display name of its own.
    return ParamBlockDesc2(L"QuillstreamParameters", quillstream_params, 0, std::move(rollouts),
                           std::move(params));
}

}  // namespace

// Built on first call in a function-local static, so every block shares one descriptor for the
// program's life.
ParamBlockDesc2& GetQuillstreamParamBlockDesc() {
    static ParamBlockDesc2 desc = BuildDesc();
    return desc;
}

// Each call makes a fresh block from the shared descriptor, owned by the caller.
std::unique_ptr<IParamBlock2> CreateQuillstreamParamBlock() {
    return std::make_unique<IParamBlock2>(GetQuillstreamParamBlockDesc());
}
