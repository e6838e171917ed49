// The link leaves the registry with it, so a registry never keeps the address of a link that
// is gone, whatever order the owner tears down in.
#include "CacheLink.h"

#include "CacheRegistry.h"

CacheLink::~CacheLink() {
    if (registry_)
        registry_->Unregister(this);
}
