// What the code over the registry needs of the scene object that owns a CacheLink: its key,
// its time parameters, its node, and what it does when the cache it shares with others
// changes under it. The object implements it.
#pragma once

#include "cachefile/Format.h"
#include "host/Time.h"

class CacheHolder;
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

    // A file was loaded into the cache the object plays (or the object joined the cache that
    // holds it): the object takes the cache's path (`cache` may be null) and the file's texts
    // (`info`; null: none) and rebuilds its mesh from the cache as it now is.
    virtual void TakeLoadedCache(const CacheHolder* cache, const hmf::InfoBlock* info) = 0;
    // Another object's command loaded, filled or flushed the cache this object plays: the
    // object's open rollouts show it anew.
    virtual void ShowCacheChanged() = 0;
    // The file the object names; null when it has no name to give.
    virtual const wchar_t* NamedFile() const = 0;

protected:
    ~CacheLinkOwner() = default;
};
