// Reading the mirrored parameters from the block.
#include "ParamReads.h"

#include "evaluation/Adaptive.h"
#include "host/ParamBlock.h"
#include "plugin/ParamIds.h"

namespace {

using Reaction = MirroredParam::Reaction;

// Every mirrored parameter once: where the block's value goes in the mirror and what the object
// does after it changed.
constexpr MirroredParam kMirrored[] = {
    {pb_showGizmo, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) { m.showGizmo = pb.GetInt(pb_showGizmo); }},
    {pb_showLabel, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) { m.showLabel = pb.GetInt(pb_showLabel); }},
    {pb_timeType, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) { m.timeType = pb.GetInt(pb_timeType); }},
    {pb_frameOffset, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) { m.frameOffset = pb.GetInt(pb_frameOffset); }},
    {pb_strengthType, Reaction::ResetEvaluation,
     [](ParamMirror& m, const IParamBlock2& pb) {
         // ClampStrengthType keeps the mirror's strengthType at 0 or 1, the span the table
         // declares, whatever a script stored. Its reaction resets evaluation because nothing
         // built under the other type still holds.
         m.strengthType = ClampStrengthType(pb.GetInt(pb_strengthType));
     }},
    {pb_interpolateRender, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) {
         m.interpolateRender = pb.GetInt(pb_interpolateRender);
     }},
    {pb_interpolateViewport, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) {
         m.interpolateViewport = pb.GetInt(pb_interpolateViewport);
     }},
    {pb_showCache, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) { m.showCache = pb.GetInt(pb_showCache); }},
    {pb_showEveryNFrames, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) {
         // showEveryNFrames is declared TYPE_TIMEVALUE in the table, so it is read with
         // GetTimeValue even though an int spinner edits it.
         m.showEveryNFrames = pb.GetTimeValue(pb_showEveryNFrames);
     }},
    {pb_renderCache, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) { m.renderCache = pb.GetInt(pb_renderCache); }},
    {pb_keepHandle, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) { m.keepHandle = pb.GetInt(pb_keepHandle); }},
    {pb_selectedAdaptiveType, Reaction::RegimesAndSelection,
     [](ParamMirror& m, const IParamBlock2& pb) {
         // The selected group's type, faces and verts re-derive the other groups and reapply the
         // selection's adaptive state. Its draw time and max only re-derive.
         m.selected.type = pb.GetInt(pb_selectedAdaptiveType);
     }},
    {pb_selectedDrawTime, Reaction::Regimes,
     [](ParamMirror& m, const IParamBlock2& pb) {
         m.selected.drawTime = pb.GetFloat(pb_selectedDrawTime);
     }},
    {pb_selectedFaces, Reaction::RegimesAndSelection,
     [](ParamMirror& m, const IParamBlock2& pb) {
         m.selected.faces = pb.GetInt(pb_selectedFaces);
     }},
    {pb_selectedVerts, Reaction::RegimesAndSelection,
     [](ParamMirror& m, const IParamBlock2& pb) {
         m.selected.verts = pb.GetInt(pb_selectedVerts);
     }},
    {pb_selectedMax, Reaction::Regimes,
     [](ParamMirror& m, const IParamBlock2& pb) { m.selected.max = pb.GetInt(pb_selectedMax); }},
    {pb_nonselectedAdaptiveType, Reaction::Selection,
     [](ParamMirror& m, const IParamBlock2& pb) {
         // The non-selected group's type, faces and verts reapply the selection's adaptive state.
         // Its draw time and max react with nothing.
         m.nonSelected.type = pb.GetInt(pb_nonselectedAdaptiveType);
     }},
    {pb_nonselectedDrawTime, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) {
         m.nonSelected.drawTime = pb.GetFloat(pb_nonselectedDrawTime);
     }},
    {pb_nonselectedFaces, Reaction::Selection,
     [](ParamMirror& m, const IParamBlock2& pb) {
         m.nonSelected.faces = pb.GetInt(pb_nonselectedFaces);
     }},
    {pb_nonselectedVerts, Reaction::Selection,
     [](ParamMirror& m, const IParamBlock2& pb) {
         m.nonSelected.verts = pb.GetInt(pb_nonselectedVerts);
     }},
    {pb_nonselectedMax, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) {
         m.nonSelected.max = pb.GetInt(pb_nonselectedMax);
     }},
    {pb_playbbackAdaptiveType, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) {
         // No playback entry triggers a reaction, and no draw time is read for the playback group.
         m.playback.type = pb.GetInt(pb_playbbackAdaptiveType);
     }},
    {pb_playbackFaces, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) {
         m.playback.faces = pb.GetInt(pb_playbackFaces);
     }},
    {pb_playbackVerts, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) {
         m.playback.verts = pb.GetInt(pb_playbackVerts);
     }},
    {pb_playbackMax, Reaction::None,
     [](ParamMirror& m, const IParamBlock2& pb) { m.playback.max = pb.GetInt(pb_playbackMax); }},
    {pb_useSelectedNon, Reaction::RegimesRolloutAndSelection,
     [](ParamMirror& m, const IParamBlock2& pb) {
         // Flipping either use-selected switch changes which values the derived group holds. It
         // therefore takes the widest reaction: derive again, show the adaptive rollout, reapply
         // the selection.
         m.useSelectedNon = pb.GetInt(pb_useSelectedNon);
     }},
    {pb_useSelectedPlayback, Reaction::RegimesRolloutAndSelection,
     [](ParamMirror& m, const IParamBlock2& pb) {
         m.useSelectedPlayback = pb.GetInt(pb_useSelectedPlayback);
     }},
};

}  // namespace

// The table loop runs first, then DeriveRegimes gets the block's own group values and overwrites
// the mirror's groups where a switch asks. Running DeriveRegimes first would let the raw copies
// undo it. No reactions run here.
void ReadParamMirror(ParamMirror& m, const IParamBlock2& pb) {
    for (const MirroredParam& p : kMirrored)
        p.copy(m, pb);
    // The non-selected and playback groups copied above are replaced as their switches say.
    DeriveRegimes(m, ReadOwnRegimes(pb));
}

// A linear scan of the 27 entries. The pointer refers to the static table, so it stays valid for
// the program's life. Unmirrored ids such as pb_radius, pb_strength or the file strings give null.
const MirroredParam* FindMirroredParam(ParamID id) {
    for (const MirroredParam& p : kMirrored)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Reads straight from the block, not the mirror, so each group gets its own values even while the
// mirror holds the selected group's in their place. Playback has no draw time to read.
OwnRegimes ReadOwnRegimes(const IParamBlock2& pb) {
    OwnRegimes own;
    own.nonSelected.type = pb.GetInt(pb_nonselectedAdaptiveType);
    own.nonSelected.drawTime = pb.GetFloat(pb_nonselectedDrawTime);
    own.nonSelected.faces = pb.GetInt(pb_nonselectedFaces);
    own.nonSelected.verts = pb.GetInt(pb_nonselectedVerts);
    own.nonSelected.max = pb.GetInt(pb_nonselectedMax);
    own.playback.type = pb.GetInt(pb_playbbackAdaptiveType);
    own.playback.faces = pb.GetInt(pb_playbackFaces);
    own.playback.verts = pb.GetInt(pb_playbackVerts);
    own.playback.max = pb.GetInt(pb_playbackMax);
    return own;
}

// The braced list follows FileInfoParams' member order (fileName, notes, meshName, artist,
// project), so reordering either side swaps texts unnoticed. The struct keeps the pointers GetStr
// returns.
FileInfoParams ReadFileInfoParams(const IParamBlock2& pb) {
    return {pb.GetStr(pb_filename, 0), pb.GetStr(pb_notes, 0), pb.GetStr(pb_meshname, 0),
            pb.GetStr(pb_artist, 0), pb.GetStr(pb_project, 0)};
}

// Braces fill in, then out, each 0 to 2 by the table's range.
RangeTypes ReadRangeTypes(const IParamBlock2& pb) {
    return {pb.GetInt(pb_inType, 0), pb.GetInt(pb_outType, 0)};
}

// Both are set at time 0. The rollout's combo boxes, which no table control binds, write back
// through here.
void WriteRangeTypes(IParamBlock2& pb, RangeTypes types) {
    pb.SetValue(pb_inType, 0, types.in);
    pb.SetValue(pb_outType, 0, types.out);
}

SelectedGroupUse ReadSelectedGroupUse(const IParamBlock2& pb) {
    // Any non-zero value counts as true, so a script's 2 reads the same as 1.
    return {pb.GetInt(pb_useSelectedNon, 0) != 0, pb.GetInt(pb_useSelectedPlayback, 0) != 0};
}

// Static storage keeps the array alive after return, so the span stays valid. It holds five ids,
// draw time included.
std::span<const ParamID> NonSelectedGroupParams() {
    static constexpr ParamID kParams[] = {pb_nonselectedAdaptiveType, pb_nonselectedDrawTime,
                                          pb_nonselectedFaces, pb_nonselectedVerts,
                                          pb_nonselectedMax};
    return kParams;
}

// Four ids: unlike the non-selected group, playback has no draw time parameter.
std::span<const ParamID> PlaybackGroupParams() {
    static constexpr ParamID kParams[] = {pb_playbbackAdaptiveType, pb_playbackFaces,
                                          pb_playbackVerts, pb_playbackMax};
    return kParams;
}
