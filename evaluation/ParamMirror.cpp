// Reading the mirrored parameters from the block.
#include "ParamMirror.h"

#include "Adaptive.h"
#include "host/ParamBlock.h"
#include "plugin/ParamIds.h"

// Copies each mirrored parameter from the block into `m`, overwriting what it held; renderCache
// and keepHandle are not read here.
void RefreshParamMirror(ParamMirror& m, const IParamBlock2& pb) {
    m.showGizmo = pb.GetInt(pb_showGizmo);
    m.showLabel = pb.GetInt(pb_showLabel);
    m.frameOffset = pb.GetInt(pb_frameOffset);
    m.timeType = pb.GetInt(pb_timeType);
    // Clamped so the evaluation only sees 0 or 1: a stored -3 becomes 0, and a stored 5 becomes 1.
    m.strengthType = ClampStrengthType(pb.GetInt(pb_strengthType));
    m.showCache = pb.GetInt(pb_showCache);
    // Read as a time value, so the mirror holds ticks rather than frames.
    m.showEveryNFrames = pb.GetTimeValue(pb_showEveryNFrames);
    m.interpolateRender = pb.GetInt(pb_interpolateRender);
    m.interpolateViewport = pb.GetInt(pb_interpolateViewport);
    m.selected.type = pb.GetInt(pb_selectedAdaptiveType);
    m.selected.drawTime = pb.GetFloat(pb_selectedDrawTime);
    m.selected.faces = pb.GetInt(pb_selectedFaces);
    m.selected.verts = pb.GetInt(pb_selectedVerts);
    m.selected.max = pb.GetInt(pb_selectedMax);
    m.useSelectedNon = pb.GetInt(pb_useSelectedNon);
    m.useSelectedPlayback = pb.GetInt(pb_useSelectedPlayback);
    // Called last, after the selected group and both useSelected switches are in the mirror.
    DeriveRegimes(m, pb);
}
