// What the code over the registry needs of the scene object that owns a CacheLink: its key,
// its node, and what it does when the cache it shares with others changes under it. The object
// implements it.
#pragma once

#include "cachefile/Format.h"

class CacheHolder;
class CacheLink;
class INode;

class CacheLinkOwner {
public:
    // The object's key in the cache registry.
    virtual CacheLink& GetCacheLink() = 0;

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
