// An object's key in the cache registry, with the remembered position of its record and the
// place the open-file dialog was last left.
#pragma once

#include <cstdint>

class CacheLinkOwner;

// A window's screen rectangle.
struct LinkDialogRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

class CacheLink {
public:
    CacheLink() = default;
    // Leaves the process-wide registry; does nothing when the owner already unregistered.
    ~CacheLink();
    // The registry knows links by address: a link is never copied or moved.
    CacheLink(const CacheLink&) = delete;
    CacheLink& operator=(const CacheLink&) = delete;

    CacheLinkOwner* owner = nullptr;
    // Where this link's record was last found in the registry; verified before use.
    std::int32_t linkHint = -1;

    // Where the open-file dialog was last left (not saved with the scene).
    std::int32_t dialogPlaced = 0;
    LinkDialogRect dialogRect;
};
