// What the registry's code needs of the scene object that owns a CacheLink. The object
// implements it; tests implement it over a bare parameter block, so the time mapping and the
// texts are testable without the object.
#pragma once

#include "host/Time.h"

class CacheLink;
class INode;

class CacheLinkOwner {
public:
    // The object's key in the cache registry.
    virtual CacheLink& GetCacheLink() = 0;

    // Plain copies of parameters the object keeps (read at time 0, refreshed on each change).
    virtual int MirrorTimeType() const = 0;
    virtual int MirrorFrameOffset() const = 0;

    // Animatable parameters, read from the parameter block at t. Each narrows `valid` to the
    // stretch around t over which its value stays the same.
    virtual TimeValue FrameTrackviewAt(TimeValue t, Interval& valid) const = 0;
    virtual float FrameScaleAt(TimeValue t, Interval& valid) const = 0;
    // The validity of the whole parameter block at t.
    virtual Interval ParamBlockValidity(TimeValue t) const = 0;

    // The scene node that shows the object; null while there is none.
    virtual INode* GetNode() = 0;

protected:
    ~CacheLinkOwner() = default;
};
