// The link leaves the registry with it, so a registry never keeps the address of a link that
// is gone, whatever order the owner tears down in.
#include "CacheLink.h"

#include "CacheRegistry.h"

CacheLink::~CacheLink() {
    if (CacheRegistry* registry = ProcessCacheRegistry())
        registry->Unregister(this);
}
