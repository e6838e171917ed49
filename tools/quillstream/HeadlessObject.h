// The command-line program's stand-in for the scene object: the object's parameter block, its
// registered cache link, its mesh and the mesh's validity, with the operations of the scene
// object that eval and play use (load the file named by "filename", render begin and end, the
// mesh update of the simple-object base) under the scene object's names. The commands reach it
// only through those operations and the evaluation interface, so the scene object can take
// its place as it is.
#pragma once

#include <memory>

#include "evaluation/EvalObject.h"
#include "evaluation/ParamMirror.h"
#include "host/Mesh.h"
#include "host/ParamBlock.h"
#include "registry/CacheLink.h"

namespace quillstream {

class HeadlessObject final : public EvalObject, public ParamBlockOwner {
public:
    // Every parameter at its default, the link registered with the process-wide registry and
    // holding a private empty cache.
    HeadlessObject();
    ~HeadlessObject() override;
    HeadlessObject(const HeadlessObject&) = delete;
    HeadlessObject& operator=(const HeadlessObject&) = delete;

    // Loads the file named by "filename" through the registry's shared load, reading
    // "maintainFrameRate" from the block, and rebuilds the spans of constant vertices. Non-zero
    // when the file could be opened and read.
    int UpdateFile();

    // The host's render calls: the next mesh update builds with the render settings (and after
    // RenderEnd with the viewport's).
    void RenderBegin(TimeValue t);
    void RenderEnd(TimeValue t);

    // The simple-object base's mesh update: builds the mesh for t unless the mesh validity
    // already holds t. True when it built.
    bool UpdateMesh(TimeValue t);
    // Whether the last build filled the mesh from a sample.
    bool LastBuildFilled() const { return lastBuildFilled_; }

    // --- ParamBlockOwner: the object's reactions to its parameters changing ---
    void ParamBlockChanged(IParamBlock2* block, ParamID id) override;

    // --- EvalObject ---
    CacheLink& GetCacheLink() override { return link_; }
    int MirrorTimeType() const override { return mirror_.timeType; }
    int MirrorFrameOffset() const override { return mirror_.frameOffset; }
    TimeValue FrameTrackviewAt(TimeValue t, Interval& valid) const override;
    float FrameScaleAt(TimeValue t, Interval& valid) const override;
    Interval ParamBlockValidity(TimeValue t) const override { return block_->GetValidity(t); }
    ParamMirror& Mirror() override { return mirror_; }
    EvalObjectState& EvalState() override { return state_; }
    IParamBlock2* ParamBlock() override { return block_.get(); }
    Mesh& EvalMesh() override { return mesh_; }
    Interval& MeshValidity() override { return valid_; }
    INode* GetNode() override { return nullptr; }
    bool CreatingInteractively() override { return false; }
    // Nothing depends on the object here; the mesh validity already says what to rebuild.
    void NotifyDependents(const Interval&, PartID, RefMessage) override {}
    // The command line draws nothing.
    int DrawMesh(TimeValue, INode*, ViewExp*, int) override { return 0; }
    // No rollouts are open, so there are no frame texts to refresh.
    void UpdateFrameInfo(TimeValue) override {}

private:
    void InvalidateMesh();

    std::unique_ptr<IParamBlock2> block_;
    CacheLink link_;
    ParamMirror mirror_;
    EvalObjectState state_;
    Mesh mesh_;
    Interval valid_ = NEVER;
    bool lastBuildFilled_ = false;
};

}  // namespace quillstream
