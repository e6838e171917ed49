// A stand-in for the scene object as the registry's code sees it: a CacheLink and the
// object's parameter block, with the parameter copies read from the block at time 0 as the
// object's mirror holds them.
#pragma once

#include <memory>

#include "plugin/QuillstreamParamBlock.h"
#include "registry/CacheLink.h"
#include "registry/CacheLinkOwner.h"

namespace qs_test {

class TestObject : public CacheLinkOwner {
public:
    TestObject() : block(CreateQuillstreamParamBlock(nullptr)) { link.owner = this; }

    CacheLink& GetCacheLink() override { return link; }
    int MirrorTimeType() const override { return block->GetInt(pb_timeType); }
    int MirrorFrameOffset() const override { return block->GetInt(pb_frameOffset); }
    TimeValue FrameTrackviewAt(TimeValue t, Interval& valid) const override {
        return ReadFrameTrackview(*block, t, valid);
    }
    float FrameScaleAt(TimeValue t, Interval& valid) const override {
        return ReadFrameScale(*block, t, valid);
    }
    Interval ParamBlockValidity(TimeValue t) const override { return block->GetValidity(t); }

    std::unique_ptr<IParamBlock2> block;
    CacheLink link;
};

}  // namespace qs_test
