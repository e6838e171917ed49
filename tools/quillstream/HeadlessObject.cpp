// The command line's stand-in for the scene object.
#include "HeadlessObject.h"

#include <string>

#include "cachefile/ByteSource.h"
#include "cachefile/Format.h"
#include "evaluation/MeshBuilder.h"
#include "evaluation/StaticSpans.h"
#include "plugin/ParamIds.h"
#include "plugin/QuillstreamParamBlock.h"
#include "registry/CacheRegistry.h"

namespace quillstream {

// The block is created with this object as its owner, which routes parameter changes to
// ParamBlockChanged. The mirror starts from the block's default values.
HeadlessObject::HeadlessObject() : block_(CreateQuillstreamParamBlock(this)) {
    link_.owner = this;
    TheCacheRegistry().Register(&link_);
    RefreshParamMirror(mirror_, *block_);
    state_.adaptive.timer.Init();
}

// The link's evaluation state is cleared before the link leaves the registry.
HeadlessObject::~HeadlessObject() {
    link_.ResetEvaluationState();
    TheCacheRegistry().Unregister(&link_);
}

// If GetValue does not set maintainFrameRate, it stays TRUE. The result is 0 when the file cannot
// be opened.
int HeadlessObject::UpdateFile() {
    const std::wstring path = block_->GetStr(pb_filename);
    int maintainFrameRate = TRUE;
    Interval ignored = FOREVER;
    block_->GetValue(pb_maintainFrameRate, 0, maintainFrameRate, ignored);

    int result = 0;
    if (std::unique_ptr<FileSource> file = FileSource::Open(path)) {
        hmf::InfoBlock info{};
        result =
            TheCacheRegistry().LoadShared(file.get(), &info, path, &link_, 0, 0, maintainFrameRate);
    }
    // Whatever the cache now holds is what the object plays.
    ComputeStaticSpans(link_);
    InvalidateMesh();
    // The last build time goes back to negative infinity, so the next build has no earlier build
    // time to refer to.
    state_.lastBuildTime = TIME_NegInfinity;
    return result;
}

// Invalidating here makes the next UpdateMesh rebuild, even for a time the old validity covered.
void HeadlessObject::RenderBegin(TimeValue) {
    state_.rendering = true;
    InvalidateMesh();
    state_.lastBuildTime = TIME_NegInfinity;
}

void HeadlessObject::RenderEnd(TimeValue) {
    state_.rendering = false;
    InvalidateMesh();
    state_.lastBuildTime = TIME_NegInfinity;
}

// When the validity already holds t, both the mesh and lastBuildFilled_ are left as they were.
bool HeadlessObject::UpdateMesh(TimeValue t) {
    if (valid_.InInterval(t))
        return false;
    lastBuildFilled_ = BuildMesh(*this, t) != 0;
    return true;
}

void HeadlessObject::ParamBlockChanged(IParamBlock2*, ParamID id) {
    // Any change of the block invalidates the mesh, as the simple-object base does.
    InvalidateMesh();
    // Ids outside 0..pb_useSelectedPlayback only invalidate the mesh and skip the mirror refresh.
    if (id < 0 || id > pb_useSelectedPlayback)
        return;
    switch (id) {
        case pb_strength:
        case pb_strengthType:
            link_.ResetEvaluationState();
            state_.lastBuildTime = TIME_NegInfinity;
            break;
        case pb_inType:
        case pb_outType: {
            const int in = block_->GetInt(pb_inType);
            const int out = block_->GetInt(pb_outType);
            // The spans are recomputed only when the block's in or out type differs from the one
            // the link already holds.
            if (in != link_.inType || out != link_.outType) {
                link_.inType = in;
                link_.outType = out;
                ComputeStaticSpans(link_);
            }
            state_.lastBuildTime = TIME_NegInfinity;
            break;
        }
        default:
            break;
    }
    RefreshParamMirror(mirror_, *block_);
}

TimeValue HeadlessObject::FrameTrackviewAt(TimeValue t, Interval& valid) const {
    return ReadFrameTrackview(*block_, t, valid);
}

float HeadlessObject::FrameScaleAt(TimeValue t, Interval& valid) const {
    return ReadFrameScale(*block_, t, valid);
}

void HeadlessObject::InvalidateMesh() {
    // NEVER contains no time, so the next UpdateMesh builds for any t.
    valid_ = NEVER;
}

}  // namespace quillstream
