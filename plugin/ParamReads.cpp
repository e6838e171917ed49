// Reading the mirrored parameters from the block.
#include "ParamReads.h"

#include "evaluation/Adaptive.h"
#include "host/ParamBlock.h"
#include "plugin/ParamIds.h"

void ReadParamMirror(ParamMirror& m, const IParamBlock2& pb) {
    for (ParamID id :
         {pb_showGizmo, pb_showLabel, pb_frameOffset, pb_timeType, pb_strengthType, pb_showCache,
          pb_showEveryNFrames, pb_interpolateRender, pb_interpolateViewport, pb_renderCache,
          pb_keepHandle, pb_selectedAdaptiveType, pb_selectedDrawTime, pb_selectedFaces,
          pb_selectedVerts, pb_selectedMax, pb_useSelectedNon, pb_useSelectedPlayback})
        CopyMirroredParam(m, pb, id);
    DeriveRegimes(m, ReadOwnRegimes(pb));
}

void CopyMirroredParam(ParamMirror& m, const IParamBlock2& pb, ParamID id) {
    switch (id) {
        case pb_showGizmo:
            m.showGizmo = pb.GetInt(id);
            break;
        case pb_showLabel:
            m.showLabel = pb.GetInt(id);
            break;
        case pb_timeType:
            m.timeType = pb.GetInt(id);
            break;
        case pb_frameOffset:
            m.frameOffset = pb.GetInt(id);
            break;
        case pb_strengthType:
            m.strengthType = ClampStrengthType(pb.GetInt(id));
            break;
        case pb_interpolateRender:
            m.interpolateRender = pb.GetInt(id);
            break;
        case pb_interpolateViewport:
            m.interpolateViewport = pb.GetInt(id);
            break;
        case pb_showCache:
            m.showCache = pb.GetInt(id);
            break;
        case pb_showEveryNFrames:
            m.showEveryNFrames = pb.GetTimeValue(id);
            break;
        case pb_renderCache:
            m.renderCache = pb.GetInt(id);
            break;
        case pb_keepHandle:
            m.keepHandle = pb.GetInt(id);
            break;
        case pb_selectedAdaptiveType:
            m.selected.type = pb.GetInt(id);
            break;
        case pb_selectedDrawTime:
            m.selected.drawTime = pb.GetFloat(id);
            break;
        case pb_selectedFaces:
            m.selected.faces = pb.GetInt(id);
            break;
        case pb_selectedVerts:
            m.selected.verts = pb.GetInt(id);
            break;
        case pb_selectedMax:
            m.selected.max = pb.GetInt(id);
            break;
        case pb_nonselectedAdaptiveType:
            m.nonSelected.type = pb.GetInt(id);
            break;
        case pb_nonselectedDrawTime:
            m.nonSelected.drawTime = pb.GetFloat(id);
            break;
        case pb_nonselectedFaces:
            m.nonSelected.faces = pb.GetInt(id);
            break;
        case pb_nonselectedVerts:
            m.nonSelected.verts = pb.GetInt(id);
            break;
        case pb_nonselectedMax:
            m.nonSelected.max = pb.GetInt(id);
            break;
        case pb_playbbackAdaptiveType:
            m.playback.type = pb.GetInt(id);
            break;
        case pb_playbackFaces:
            m.playback.faces = pb.GetInt(id);
            break;
        case pb_playbackVerts:
            m.playback.verts = pb.GetInt(id);
            break;
        case pb_playbackMax:
            m.playback.max = pb.GetInt(id);
            break;
        case pb_useSelectedNon:
            m.useSelectedNon = pb.GetInt(id);
            break;
        case pb_useSelectedPlayback:
            m.useSelectedPlayback = pb.GetInt(id);
            break;
        default:
            break;
    }
}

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

FileInfoParams ReadFileInfoParams(const IParamBlock2& pb) {
    return {pb.GetStr(pb_filename, 0), pb.GetStr(pb_notes, 0), pb.GetStr(pb_meshname, 0),
            pb.GetStr(pb_artist, 0), pb.GetStr(pb_project, 0)};
}

RangeTypes ReadRangeTypes(const IParamBlock2& pb) {
    return {pb.GetInt(pb_inType, 0), pb.GetInt(pb_outType, 0)};
}

void WriteRangeTypes(IParamBlock2& pb, RangeTypes types) {
    pb.SetValue(pb_inType, 0, types.in);
    pb.SetValue(pb_outType, 0, types.out);
}

SelectedGroupUse ReadSelectedGroupUse(const IParamBlock2& pb) {
    return {pb.GetInt(pb_useSelectedNon, 0) != 0, pb.GetInt(pb_useSelectedPlayback, 0) != 0};
}

std::span<const ParamID> NonSelectedGroupParams() {
    static constexpr ParamID kParams[] = {pb_nonselectedAdaptiveType, pb_nonselectedDrawTime,
                                          pb_nonselectedFaces, pb_nonselectedVerts,
                                          pb_nonselectedMax};
    return kParams;
}

std::span<const ParamID> PlaybackGroupParams() {
    static constexpr ParamID kParams[] = {pb_playbbackAdaptiveType, pb_playbackFaces,
                                          pb_playbackVerts, pb_playbackMax};
    return kParams;
}
