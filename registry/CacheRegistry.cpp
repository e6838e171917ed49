// Sharing caches between objects by file path: registration, lookup by link, the three load
// modes, slot reuse, and the notifications that end a scene open or merge.
#include "CacheRegistry.h"

#include <utility>

#include "cachefile/ByteSource.h"
#include "host/Notify.h"

CacheRegistry::CacheRegistry() {
    Subscribe();
}

CacheRegistry::~CacheRegistry() {
    Teardown();
}

void CacheRegistry::Subscribe() {
    if (subscribed_)
        return;
    RegisterNotification(&CacheRegistry::SceneLoadedNotify, this, NOTIFY_FILE_POST_OPEN);
    RegisterNotification(&CacheRegistry::SceneLoadedNotify, this, NOTIFY_FILE_POST_MERGE);
    subscribed_ = true;
}

void CacheRegistry::Unsubscribe() {
    if (!subscribed_)
        return;
    UnRegisterNotification(&CacheRegistry::SceneLoadedNotify, this, NOTIFY_FILE_POST_OPEN);
    UnRegisterNotification(&CacheRegistry::SceneLoadedNotify, this, NOTIFY_FILE_POST_MERGE);
    subscribed_ = false;
}

void CacheRegistry::SceneLoadedNotify(void* param, NotifyInfo*) {
    auto* registry = static_cast<CacheRegistry*>(param);
    if (registry->missingFiles_.empty() || !registry->missingFilesHandler_)
        return;
    registry->missingFilesHandler_(*registry);
}

void CacheRegistry::Teardown() {
    links_.ZeroCount();
    missingFiles_.ZeroCount();
    // Each cache is cleared and unsubscribes its render hooks as it is destroyed.
    for (auto& slot : caches_)
        slot.reset();
    caches_.ZeroCount();
    links_.Shrink();
    missingFiles_.Shrink();
    caches_.Shrink();
    Unsubscribe();
}

CacheHolder* CacheRegistry::CacheAt(int slot) const {
    if (slot < 0 || slot >= caches_.Count())
        return nullptr;
    return caches_[slot].get();
}

int CacheRegistry::PlaceCache(std::unique_ptr<CacheHolder> cache) {
    for (int i = 0; i < caches_.Count(); ++i) {
        if (!caches_[i]) {
            caches_[i] = std::move(cache);
            return i;
        }
    }
    return caches_.Append(std::move(cache));
}

int CacheRegistry::FindCacheByPath(const std::wstring& path) const {
    for (int i = 0; i < caches_.Count(); ++i) {
        if (caches_[i] && caches_[i]->FilePath() == path)
            return i;
    }
    return -1;
}

void CacheRegistry::DestroySlot(int slot) {
    caches_[slot].reset();
}

void CacheRegistry::MoveToEmptyCache(LinkRecord& record, CacheLink* link,
                                     const std::wstring& path) {
    auto fresh = std::make_unique<CacheHolder>();
    fresh->LoadFile(nullptr, nullptr, path, 0);
    const int oldSlot = record.cacheIndex;
    if (CacheHolder* old = CacheAt(oldSlot)) {
        old->DecrementInstances(link);
        if (old->InstanceCount() == 0)
            DestroySlot(oldSlot);
    }
    const int slot = PlaceCache(std::move(fresh));
    caches_[slot]->IncrementInstances(link);
    record.cacheIndex = slot;
}

void CacheRegistry::Register(CacheLink* link) {
    for (const LinkRecord& r : links_) {
        if (r.link == link)
            return;
    }
    auto cache = std::make_unique<CacheHolder>();
    cache->IncrementInstances(link);
    int slot = PlaceCache(std::move(cache));
    links_.Append(LinkRecord{link, slot});
}

void CacheRegistry::Unregister(CacheLink* link) {
    int at = -1;
    for (int i = 0; i < links_.Count(); ++i) {
        if (links_[i].link == link) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return;
    int slot = links_[at].cacheIndex;
    links_.Delete(at, 1);
    DropMissingFiles(link);

    CacheHolder* cache = CacheAt(slot);
    if (!cache)
        return;
    cache->DecrementInstances(link);
    // Judge by what is left, not by the result: a link missing from the instance list also
    // answers 0, and must not take a cache other objects still use with it.
    if (cache->InstanceCount() != 0)
        return;
    DestroySlot(slot);
    if (slot == caches_.Count() - 1)
        caches_.Delete(slot, 1);
}

LinkRecord* CacheRegistry::FindLink(CacheLink* link, std::int32_t& linkHint) {
    if (linkHint >= 0 && linkHint < links_.Count() && links_[linkHint].link == link &&
        links_[linkHint].cacheIndex >= 0)
        return &links_[linkHint];
    for (int i = 0; i < links_.Count(); ++i) {
        if (links_[i].link == link) {
            linkHint = i;
            return &links_[i];
        }
    }
    return nullptr;
}

CacheHolder* CacheRegistry::GetCache(CacheLink* link, std::int32_t& linkHint) {
    LinkRecord* record = FindLink(link, linkHint);
    return record ? CacheAt(record->cacheIndex) : nullptr;
}

int CacheRegistry::LoadShared(ByteSource* file, hmf::InfoBlock* info, const std::wstring& path,
                              CacheLink* link, int reload, int separate, int maintainFrameRate) {
    if (separate) {
        auto fresh = std::make_unique<CacheHolder>();
        int status = file ? fresh->LoadFile(file, info, path, maintainFrameRate) : 0;
        LinkRecord* record = link ? FindLink(link, link->linkHint) : nullptr;
        // An object the registry does not know gets no cache: one placed in a slot would
        // belong to nobody and live until the library unloads. A file that failed leaves the
        // object where it was, playing what it played.
        if (!record || !status)
            return status;
        int slot = PlaceCache(std::move(fresh));
        int oldSlot = record->cacheIndex;
        record->cacheIndex = slot;
        caches_[slot]->IncrementInstances(link);
        if (CacheHolder* old = CacheAt(oldSlot)) {
            old->DecrementInstances(link);
            if (old->InstanceCount() == 0)
                DestroySlot(oldSlot);
        }
        return status;
    }

    if (reload) {
        int slot = FindCacheByPath(path);
        // Without a file the cache keeps what it holds, under the name it has.
        if (slot < 0 || !file)
            return 0;
        return caches_[slot]->LoadFile(file, info, path, maintainFrameRate);
    }

    int found = path.empty() ? -1 : FindCacheByPath(path);
    if (found >= 0 && info)
        *info = caches_[found]->FileInfo();

    LinkRecord* record = link ? FindLink(link, link->linkHint) : nullptr;
    if (!record)
        return 0;
    int current = record->cacheIndex;

    if (found < 0) {
        CacheHolder* cache = CacheAt(current);
        if (!cache)
            return 0;
        // A file that could not be opened empties no cache other objects play and leaves no
        // cache naming one file while holding another's samples: the object moves to an empty
        // cache of its own under the path.
        if (!file) {
            MoveToEmptyCache(*record, link, path);
            return 0;
        }
        return cache->LoadFile(file, info, path, maintainFrameRate);
    }
    // A cache that names the path but holds no samples (the file could not be read when it
    // was named, say at a scene load) is read now that the file opens. Without a file it is
    // joined as it is, and that loaded nothing: a failure, as for the object that named it.
    CacheHolder* target = caches_[found].get();
    int status = 1;
    if (target->EntryCount() == 0) {
        if (file && !target->LoadFile(file, info, path, maintainFrameRate))
            return 0;
        status = file ? 1 : 0;
    }
    if (found != current)
        MoveLink(*record, link, found);
    return status;
}

void CacheRegistry::MoveLink(LinkRecord& record, CacheLink* link, int slot) {
    const int current = record.cacheIndex;
    if (CacheHolder* old = CacheAt(current)) {
        old->DecrementInstances(link);
        if (old->InstanceCount() == 0)
            DestroySlot(current);
    }
    caches_[slot]->IncrementInstances(link);
    record.cacheIndex = slot;
}

void CacheRegistry::MoveAllLinks(int fromSlot, int toSlot) {
    if (fromSlot == toSlot || !CacheAt(fromSlot) || !CacheAt(toSlot))
        return;
    for (LinkRecord& r : links_)
        if (r.cacheIndex == fromSlot)
            MoveLink(r, r.link, toSlot);
}

void CacheRegistry::AddMissingFile(const std::wstring& path, CacheLink* link) {
    missingFiles_.Append(MissingFileRecord{path, link, 0});
}

void CacheRegistry::DropMissingFiles(CacheLink* link) {
    for (int i = missingFiles_.Count() - 1; i >= 0; --i)
        if (missingFiles_[i].link == link)
            missingFiles_.Delete(i, 1);
}

namespace {

std::unique_ptr<CacheRegistry>& ProcessRegistry() {
    static std::unique_ptr<CacheRegistry> registry;
    return registry;
}

}  // namespace

void CreateProcessCacheRegistry() {
    if (!ProcessRegistry())
        ProcessRegistry() = std::make_unique<CacheRegistry>();
}

void DestroyProcessCacheRegistry() {
    ProcessRegistry().reset();
}

CacheRegistry* ProcessCacheRegistry() {
    return ProcessRegistry().get();
}

CacheRegistry& TheCacheRegistry() {
    CreateProcessCacheRegistry();
    return *ProcessRegistry();
}

void ResetCacheRegistryForTesting() {
    DestroyProcessCacheRegistry();
    CreateProcessCacheRegistry();
}
