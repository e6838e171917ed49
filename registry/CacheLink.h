// An object's key in the cache registry: the registry that registered it and the remembered
// position of its record there.
#pragma once

#include <cstdint>

class CacheLinkOwner;
class CacheRegistry;

class CacheLink {
public:
    CacheLink() = default;
    // Leaves the registry it was registered in; does nothing when it is in none.
    ~CacheLink();
    // The registry knows links by address: a link is never copied or moved.
    CacheLink(const CacheLink&) = delete;
    CacheLink& operator=(const CacheLink&) = delete;

    // The registry this link is registered in; null while it is in none.
    CacheRegistry* Registry() const { return registry_; }

    CacheLinkOwner* owner = nullptr;
    // Where this link's record was last found in the registry; verified before use.
    std::int32_t linkHint = -1;

private:
    // Set and cleared by the registry alone.
    friend class CacheRegistry;
    CacheRegistry* registry_ = nullptr;
};
