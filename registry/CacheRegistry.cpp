// Sharing caches between objects by file path: registration, lookup by link, the three load
// modes, slot reuse, and the notifications that end a scene open or merge or come with a
// render.
#include "CacheRegistry.h"

#include <algorithm>
#include <utility>

#include "cachefile/ByteSource.h"
#include "host/Notify.h"

namespace {

constexpr int kRenderCodes[] = {NOTIFY_PRE_RENDER, NOTIFY_POST_RENDER, NOTIFY_POST_RENDERFRAME};
constexpr int kSceneCodes[] = {NOTIFY_FILE_POST_OPEN, NOTIFY_FILE_POST_MERGE};

}  // namespace

CacheRegistry::CacheRegistry(ReadObserver& observer) : observer_(observer) {
    Subscribe();
}

CacheRegistry::~CacheRegistry() {
    Teardown();
}

void CacheRegistry::Subscribe() {
    if (subscribed_)
        return;
    for (int code : kSceneCodes)
        RegisterNotification(&CacheRegistry::SceneLoadedNotify, this, code);
    for (int code : kRenderCodes)
        RegisterNotification(&CacheRegistry::RenderNotify, this, code);
    subscribed_ = true;
}

void CacheRegistry::Unsubscribe() {
    if (!subscribed_)
        return;
    for (int code : kSceneCodes)
        UnRegisterNotification(&CacheRegistry::SceneLoadedNotify, this, code);
    for (int code : kRenderCodes)
        UnRegisterNotification(&CacheRegistry::RenderNotify, this, code);
    subscribed_ = false;
}

void CacheRegistry::SceneLoadedNotify(void* param, NotifyInfo*) {
    auto* registry = static_cast<CacheRegistry*>(param);
    if (registry->missingFiles_.empty() || !registry->missingFilesHandler_)
        return;
    registry->missingFilesHandler_(*registry);
}

void CacheRegistry::RenderNotify(void* param, NotifyInfo* info) {
    auto* registry = static_cast<CacheRegistry*>(param);
    // Frames rendered for the material editor's preview are not frames of the render.
    if (info->intcode == NOTIFY_POST_RENDERFRAME) {
        const auto* context = static_cast<const RenderGlobalContext*>(info->callParam);
        if (context && context->inMtlEdit)
            return;
    }
    for (auto& cache : registry->caches_) {
        if (!cache)
            continue;
        if (info->intcode == NOTIFY_PRE_RENDER)
            cache->OnPreRender();
        else if (info->intcode == NOTIFY_POST_RENDER)
            cache->OnPostRender();
        else if (info->intcode == NOTIFY_POST_RENDERFRAME)
            cache->OnPostRenderFrame();
    }
}

void CacheRegistry::Teardown() {
    for (LinkRecord& r : links_)
        r.link->registry_ = nullptr;
    links_.ZeroCount();
    slotLinksStale_ = true;
    missingFiles_.ZeroCount();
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

std::unique_ptr<CacheHolder> CacheRegistry::NewCache() const {
    return std::make_unique<CacheHolder>();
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

int CacheRegistry::SlotOf(const CacheHolder* cache) const {
    for (int i = 0; cache && i < caches_.Count(); ++i)
        if (caches_[i].get() == cache)
            return i;
    return -1;
}

int CacheRegistry::LinkCount(int slot) const {
    if (slotLinksStale_)
        CountSlotLinks();
    return slot >= 0 && static_cast<size_t>(slot) < slotLinks_.size()
               ? slotLinks_[static_cast<size_t>(slot)]
               : 0;
}

bool CacheRegistry::IsShared(CacheLink& link) {
    const LinkRecord* record = FindLink(&link, link.linkHint);
    return record && LinkCount(record->cacheIndex) > 1;
}

// Every object's build asks whether its cache is shared: the counts are taken once after the
// links changed, not by a walk over every link for each object of a crowd.
void CacheRegistry::CountSlotLinks() const {
    slotLinks_.assign(static_cast<size_t>(caches_.Count()), 0);
    for (const LinkRecord& r : links_)
        if (r.cacheIndex >= 0 && r.cacheIndex < caches_.Count())
            ++slotLinks_[static_cast<size_t>(r.cacheIndex)];
    slotLinksStale_ = false;
}

std::vector<CacheLink*> CacheRegistry::LinksOf(int slot) const {
    std::vector<const LinkRecord*> records;
    for (const LinkRecord& r : links_)
        if (r.cacheIndex == slot && slot >= 0)
            records.push_back(&r);
    std::sort(records.begin(), records.end(),
              [](const LinkRecord* a, const LinkRecord* b) { return a->joined < b->joined; });
    std::vector<CacheLink*> links;
    links.reserve(records.size());
    for (const LinkRecord* r : records)
        links.push_back(r->link);
    return links;
}

std::vector<CacheLink*> CacheRegistry::Sharing(CacheLink& link) {
    const LinkRecord* record = FindLink(&link, link.linkHint);
    return record ? LinksOf(record->cacheIndex) : std::vector<CacheLink*>{};
}

void CacheRegistry::DestroySlot(int slot) {
    caches_[slot].reset();
}

// After a link left `slot`: the cache goes when no object uses it any more.
void CacheRegistry::LeaveSlot(int slot) {
    if (CacheAt(slot) && LinkCount(slot) == 0)
        DestroySlot(slot);
}

void CacheRegistry::MoveLink(LinkRecord& record, int slot) {
    const int current = record.cacheIndex;
    record.cacheIndex = slot;
    record.joined = ++joins_;
    slotLinksStale_ = true;
    if (current != slot)
        LeaveSlot(current);
}

void CacheRegistry::Register(CacheLink* link) {
    if (link->registry_)
        return;
    const int slot = PlaceCache(NewCache());
    links_.Append(LinkRecord{link, slot, ++joins_});
    slotLinksStale_ = true;
    link->registry_ = this;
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
    const int slot = links_[at].cacheIndex;
    links_.Delete(at, 1);
    slotLinksStale_ = true;
    link->registry_ = nullptr;
    DropMissingFiles(link);

    if (!CacheAt(slot) || LinkCount(slot) != 0)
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

int CacheRegistry::LoadInto(CacheHolder& cache, ByteSource* file, const SharedLoad& request,
                            hmf::InfoBlock* info) {
    const int status = cache.LoadFile(file, request.file, observer_);
    if ((status || cache.LoadKeptPart()) && info)
        *info = cache.FileInfo();
    return status;
}

int CacheRegistry::LoadShared(ByteSource* file, const SharedLoad& request, CacheLink* link,
                              hmf::InfoBlock* info) {
    switch (request.mode) {
        case SharedLoad::Mode::Separate:
            return LoadSeparate(file, request, link, info);
        case SharedLoad::Mode::Reload: {
            const int slot = FindCacheByPath(request.file.path);
            // Without a file the cache keeps what it holds, under the name it has.
            if (slot < 0 || !file)
                return 0;
            return LoadInto(*caches_[slot], file, request, info);
        }
        case SharedLoad::Mode::Join:
            break;
    }
    return LoadJoining(file, request, link, info);
}

int CacheRegistry::LoadSeparate(ByteSource* file, const SharedLoad& request, CacheLink* link,
                                hmf::InfoBlock* info) {
    std::unique_ptr<CacheHolder> fresh = NewCache();
    const int status = file ? LoadInto(*fresh, file, request, info) : 0;
    LinkRecord* record = link ? FindLink(link, link->linkHint) : nullptr;
    // An object the registry does not know gets no cache: one placed in a slot would belong
    // to nobody and live until the library unloads. A file that failed leaves the object
    // where it was, playing what it played, unless it played nothing: then it shows what the
    // file held before its fault.
    if (!record)
        return status;
    const CacheHolder* played = CacheAt(record->cacheIndex);
    if (!status && !(fresh->LoadKeptPart() && (!played || played->EntryCount() == 0)))
        return status;
    MoveLink(*record, PlaceCache(std::move(fresh)));
    return status;
}

int CacheRegistry::LoadJoining(ByteSource* file, const SharedLoad& request, CacheLink* link,
                               hmf::InfoBlock* info) {
    const std::wstring& path = request.file.path;
    const int found = path.empty() ? -1 : FindCacheByPath(path);
    if (found >= 0 && info)
        *info = caches_[found]->FileInfo();

    LinkRecord* record = link ? FindLink(link, link->linkHint) : nullptr;
    if (!record)
        return 0;
    const int current = record->cacheIndex;

    if (found < 0) {
        CacheHolder* cache = CacheAt(current);
        if (!cache)
            return 0;
        if (file)
            return LoadInto(*cache, file, request, info);
        // A file that could not be opened empties no cache other objects play and leaves no
        // cache naming one file while holding another's samples: the object moves to an empty
        // cache of its own under the path.
        std::unique_ptr<CacheHolder> named = NewCache();
        named->LoadFile(nullptr, request.file, observer_);
        record->cacheIndex = -1;
        slotLinksStale_ = true;
        LeaveSlot(current);
        MoveLink(*record, PlaceCache(std::move(named)));
        return 0;
    }
    // A cache that names the path but holds no samples (the file could not be read when it
    // was named, say at a scene load) is read now that the file opens. Without a file it is
    // joined as it is, and that loaded nothing: a failure, as for the object that named it.
    CacheHolder* target = caches_[found].get();
    int status = 1;
    if (target->EntryCount() == 0) {
        if (file && !LoadInto(*target, file, request, info)) {
            if (target->LoadKeptPart() && found != current)
                MoveLink(*record, found);
            return 0;
        }
        status = file ? 1 : 0;
    }
    if (found != current)
        MoveLink(*record, found);
    return status;
}

void CacheRegistry::MoveAllLinks(int fromSlot, int toSlot) {
    if (fromSlot == toSlot || !CacheAt(fromSlot) || !CacheAt(toSlot))
        return;
    for (LinkRecord& r : links_)
        if (r.cacheIndex == fromSlot)
            MoveLink(r, toSlot);
}

void CacheRegistry::AddMissingFile(const std::wstring& path, CacheLink* link) {
    missingFiles_.Append(MissingFileRecord{path, link, 0});
}

void CacheRegistry::DropMissingFiles(CacheLink* link) {
    for (int i = missingFiles_.Count() - 1; i >= 0; --i)
        if (missingFiles_[i].link == link)
            missingFiles_.Delete(i, 1);
}
