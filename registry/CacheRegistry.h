// The process-wide registry of caches: owns every CacheHolder, knows which object (by its
// CacheLink) uses which cache, gives each new object a private empty cache, moves objects
// between caches when a file is loaded, and destroys a cache when its last object leaves.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CacheLink.h"
#include "cachefile/CacheHolder.h"
#include "cachefile/Format.h"
#include "host/Tab.h"

class ByteSource;
struct NotifyInfo;

struct LinkRecord {
    CacheLink* link = nullptr;
    std::int32_t cacheIndex = -1;
};

// A cache file that could not be opened while a scene loaded.
struct MissingFileRecord {
    std::wstring path;
    CacheLink* link = nullptr;
    // Set for every later record with the same path when the list is shown.
    std::int32_t duplicate = 0;
};

class CacheRegistry {
public:
    // Empty, subscribed to the host's end-of-open and end-of-merge notifications.
    CacheRegistry();
    // Tears down (see Teardown).
    ~CacheRegistry();
    CacheRegistry(const CacheRegistry&) = delete;
    CacheRegistry& operator=(const CacheRegistry&) = delete;

    // Gives a new object a private empty cache. A link already registered changes nothing.
    void Register(CacheLink* link);
    // Removes the object; its cache is destroyed when it was the last to use it. A link that
    // is not registered (the second call, from the link's destructor) changes nothing.
    void Unregister(CacheLink* link);

    // The object's cache, or null. `linkHint` is tried first and refreshed by a search.
    CacheHolder* GetCache(CacheLink* link, std::int32_t& linkHint);
    CacheHolder* GetCache(CacheLink* link) {
        return link ? GetCache(link, link->linkHint) : nullptr;
    }

    // Loads a cache file for `link`, sharing caches by path. `file` (may be null) is open at
    // the start of the file and is not kept; `info` (may be null) receives the file's
    // information block. Modes, in this order:
    //  - separate: the object gets a new cache of its own, loaded from `file`;
    //  - reload: the cache that holds `path` is loaded again (0 when none does);
    //  - otherwise: the object joins the cache that holds `path`, or `file` is loaded into
    //    its current cache when none does.
    // Non-zero on success.
    int LoadShared(ByteSource* file, hmf::InfoBlock* info, const std::wstring& path,
                   CacheLink* link, int reload, int separate, int maintainFrameRate);

    // Every object of the cache in `fromSlot` joins the cache in `toSlot`; the old cache is
    // destroyed as its last object leaves.
    void MoveAllLinks(int fromSlot, int toSlot);

    // The slot of the cache that holds `path`; -1 when none does.
    int FindCacheByPath(const std::wstring& path) const;

    // The record of `link`, found as GetCache finds it; null when there is none.
    LinkRecord* FindLink(CacheLink* link, std::int32_t& linkHint);

    // Records a cache file that could not be opened while a scene loads. The record goes
    // with its link when the link is unregistered, or when its object loads a file.
    void AddMissingFile(const std::wstring& path, CacheLink* link);
    void DropMissingFiles(CacheLink* link);

    // Empties Links and MissingFiles, destroys every cache, empties Caches and unsubscribes
    // the notifications. Later calls find nothing; the registry stays usable as empty.
    void Teardown();

    // The tables, in their order. Caches may hold empty (null) slots.
    int CacheSlotCount() const { return caches_.Count(); }
    CacheHolder* CacheAt(int slot) const;
    const Tab<LinkRecord>& Links() const { return links_; }
    Tab<MissingFileRecord>& MissingFiles() { return missingFiles_; }

    // Shows the missing files after a scene was opened or merged. Set by the user interface;
    // the registry calls it with itself when the list is not empty.
    using MissingFilesHandler = void (*)(CacheRegistry& registry);
    void SetMissingFilesHandler(MissingFilesHandler handler) { missingFilesHandler_ = handler; }

private:
    void MoveToEmptyCache(LinkRecord& record, CacheLink* link, const std::wstring& path);
    void MoveLink(LinkRecord& record, CacheLink* link, int slot);
    int PlaceCache(std::unique_ptr<CacheHolder> cache);
    void DestroySlot(int slot);
    void Subscribe();
    void Unsubscribe();
    static void SceneLoadedNotify(void* param, NotifyInfo* info);

    Tab<std::unique_ptr<CacheHolder>> caches_;
    Tab<LinkRecord> links_;
    Tab<MissingFileRecord> missingFiles_;
    MissingFilesHandler missingFilesHandler_ = nullptr;
    bool subscribed_ = false;
};

// The one registry of the process: created by the library's initialisation, destroyed by its
// shutdown (never during static initialisation).
void CreateProcessCacheRegistry();
void DestroyProcessCacheRegistry();
// Null outside the library's initialisation and shutdown.
CacheRegistry* ProcessCacheRegistry();
// The registry, created first when there is none (code linked into a test without the
// module's initialisation).
CacheRegistry& TheCacheRegistry();

// Tests only: tears the process-wide registry down and starts it afresh, as a new process
// would have it. The library never calls this.
void ResetCacheRegistryForTesting();
