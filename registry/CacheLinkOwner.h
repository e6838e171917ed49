// What the registry's code needs of the scene object that owns a CacheLink: its key and the
// node that shows it. The object implements it.
#pragma once

class CacheLink;
class INode;

class CacheLinkOwner {
public:
    // The object's key in the cache registry.
    virtual CacheLink& GetCacheLink() = 0;

    // The scene node that shows the object; null while there is none.
    virtual INode* GetNode() = 0;

protected:
    ~CacheLinkOwner() = default;
};
