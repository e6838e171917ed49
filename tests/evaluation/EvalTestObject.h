// A stand-in for the scene object as evaluation sees it: a registered CacheLink, the object's
// parameter block and mirror, a mesh with its validity, a node, and records of what the
// evaluation asked of the object (notifications, mesh draws, frame-text refreshes).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cachewriter/CacheWriter.h"
#include "evaluation/EvalObject.h"
#include "evaluation/ParamMirror.h"
#include "evaluation/StaticSpans.h"
#include "host/INode.h"
#include "host/Mesh.h"
#include "plugin/QuillstreamParamBlock.h"
#include "registry/CacheLink.h"
#include "registry/CacheRegistry.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"

namespace qs_test {

class EvalTestObject : public EvalObject {
public:
    EvalTestObject() : block(CreateQuillstreamParamBlock(nullptr)) {
        link.owner = this;
        TheCacheRegistry().Register(&link);
        RefreshParamMirror(mirror, *block);
        state.adaptive.timer.Init();
    }
    ~EvalTestObject() { TheCacheRegistry().Unregister(&link); }

    // --- EvalObject ---
    CacheLink& GetCacheLink() override { return link; }
    int MirrorTimeType() const override { return mirror.timeType; }
    int MirrorFrameOffset() const override { return mirror.frameOffset; }
    TimeValue FrameTrackviewAt(TimeValue t, Interval& valid) const override {
        return ReadFrameTrackview(*block, t, valid);
    }
    float FrameScaleAt(TimeValue t, Interval& valid) const override {
        return ReadFrameScale(*block, t, valid);
    }
    Interval ParamBlockValidity(TimeValue t) const override { return block->GetValidity(t); }
    ParamMirror& Mirror() override { return mirror; }
    EvalObjectState& EvalState() override { return state; }
    IParamBlock2* ParamBlock() override { return block.get(); }
    Mesh& EvalMesh() override { return mesh; }
    Interval& MeshValidity() override { return valid; }
    INode* GetNode() override { return node; }
    bool CreatingInteractively() override { return creating; }
    void NotifyDependents(const Interval& changeInt, PartID partId, RefMessage message) override {
        ++notifications;
        lastNotify = {changeInt, partId, message};
    }
    int DrawMesh(TimeValue t, INode*, ViewExp*, int) override {
        ++draws;
        drawTimes.push_back(t);
        if (onDraw)
            onDraw();
        return 1;
    }
    void UpdateFrameInfo(TimeValue) override { ++frameInfoUpdates; }

    // --- helpers ---
    CacheHolder* Cache() { return TheCacheRegistry().GetCache(&link); }
    // Writes `desc` to a scratch file, loads it into this object's cache and rebuilds the
    // static spans, as loading a file does.
    int Load(const cachewriter::CacheDesc& desc, const std::wstring& name = L"cache.hmf") {
        const std::wstring path = ScratchPath(name);
        if (!cachewriter::WriteCacheFile(desc, path))
            return 0;
        const int result = LoadPath(*Cache(), path);
        ComputeStaticSpans(link);
        return result;
    }
    // Sets a parameter at time 0 and refreshes the mirror. In/out types go to the link and the
    // spans, strength changes reset the evaluation state, as the object's change reaction does.
    template <class T>
    void Set(ParamID id, T value) {
        block->SetValue(id, 0, value);
        RefreshParamMirror(mirror, *block);
        if (id == pb_inType || id == pb_outType) {
            link.inType = block->GetInt(pb_inType);
            link.outType = block->GetInt(pb_outType);
            ComputeStaticSpans(link);
        }
        if (id == pb_strength || id == pb_strengthType)
            link.ResetEvaluationState();
    }

    struct Notification {
        Interval changeInt;
        PartID partId = 0;
        RefMessage message = 0;
    };

    std::unique_ptr<IParamBlock2> block;
    CacheLink link;
    ParamMirror mirror;
    EvalObjectState state;
    Mesh mesh;
    Interval valid = NEVER;
    INode* node = nullptr;
    bool creating = false;

    int notifications = 0;
    Notification lastNotify;
    int draws = 0;
    std::vector<TimeValue> drawTimes;
    std::function<void()> onDraw;
    int frameInfoUpdates = 0;
};

}  // namespace qs_test
