// The registry of caches: owns every CacheHolder, is alone in knowing which object (by its
// CacheLink) uses which cache, gives each new object a private empty cache, moves objects
// between caches when a file is loaded, destroys a cache when its last object leaves, and
// passes the host's render notifications on to its caches. The module makes one when it is
// initialised and hands it to whoever needs it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CacheLink.h"
#include "cachefile/CacheHolder.h"
#include "cachefile/Format.h"
#include "host/Tab.h"

class ByteSource;
class ReadObserver;
struct NotifyInfo;

struct LinkRecord {
    CacheLink* link = nullptr;
    std::int32_t cacheIndex = -1;
    // When the link came to its cache: a cache's objects are listed in the order they joined.
    std::uint64_t joined = 0;
};

// A shared load: the file's name and frame-rate choice, and what the object does with it.
struct SharedLoad {
    enum class Mode {
        // The object joins the cache that holds the path, or the file is loaded into the
        // object's current cache when none does.
        Join,
        // The cache that holds the path is loaded again (a failure when none does).
        Reload,
        // The object gets a new cache of its own, loaded from the file.
        Separate,
    };
    Mode mode = Mode::Join;
    LoadRequest file;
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
    // Empty, subscribed to the host's end-of-open, end-of-merge and render notifications.
    // Its caches report their loads and reads to `observer`, which outlives the registry.
    explicit CacheRegistry(ReadObserver& observer);
    // Tears down (see Teardown).
    ~CacheRegistry();
    CacheRegistry(const CacheRegistry&) = delete;
    CacheRegistry& operator=(const CacheRegistry&) = delete;

    // What the registry's caches report their loads and reads to.
    ReadObserver& Observer() const { return observer_; }

    // Gives a new object a private empty cache. A link already registered (here or in another
    // registry) changes nothing.
    void Register(CacheLink* link);
    // Removes the object; its cache is destroyed when it was the last to use it. A link that
    // is not registered here (the second call, from the link's destructor) changes nothing.
    void Unregister(CacheLink* link);

    // The object's cache, or null. `linkHint` is tried first and refreshed by a search.
    CacheHolder* GetCache(CacheLink* link, std::int32_t& linkHint);
    CacheHolder* GetCache(CacheLink* link) {
        return link ? GetCache(link, link->linkHint) : nullptr;
    }

    // Loads a cache file for `link`, sharing caches by path, as `request` says (see its
    // modes). `file` (may be null) is open at the start of the file and is not kept; `info`
    // (may be null) receives the file's information block. Non-zero on success.
    int LoadShared(ByteSource* file, const SharedLoad& request, CacheLink* link,
                   hmf::InfoBlock* info = nullptr);

    // Every object of the cache in `fromSlot` joins the cache in `toSlot`; the old cache is
    // destroyed as its last object leaves.
    void MoveAllLinks(int fromSlot, int toSlot);

    // The slot of the cache that holds `path`; -1 when none does.
    int FindCacheByPath(const std::wstring& path) const;

    // The record of `link`, found as GetCache finds it; null when there is none.
    LinkRecord* FindLink(CacheLink* link, std::int32_t& linkHint);

    // The objects that use the cache in `slot`, in the order they joined it; their number.
    std::vector<CacheLink*> LinksOf(int slot) const;
    int LinkCount(int slot) const;
    // Whether other objects play the cache `link`'s object plays.
    bool IsShared(CacheLink& link);
    // The objects that use the same cache as `link` (itself among them); none when the
    // registry does not know it.
    std::vector<CacheLink*> Sharing(CacheLink& link);
    // The slot of `cache`; -1 when it is none of this registry's.
    int SlotOf(const CacheHolder* cache) const;

    // Records a cache file that could not be opened while a scene loads. The record goes
    // with its link when the link is unregistered, or when its object loads a file.
    void AddMissingFile(const std::wstring& path, CacheLink* link);
    void DropMissingFiles(CacheLink* link);

    // Empties Links (each link then in no registry) and MissingFiles, destroys every cache,
    // empties Caches and unsubscribes the notifications. Later calls find nothing; the
    // registry stays usable as empty.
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
    int LoadSeparate(ByteSource* file, const SharedLoad& request, CacheLink* link,
                     hmf::InfoBlock* info);
    int LoadJoining(ByteSource* file, const SharedLoad& request, CacheLink* link,
                    hmf::InfoBlock* info);
    int LoadInto(CacheHolder& cache, ByteSource* file, const SharedLoad& request,
                 hmf::InfoBlock* info);
    std::unique_ptr<CacheHolder> NewCache() const;
    void MoveLink(LinkRecord& record, int slot);
    void LeaveSlot(int slot);
    int PlaceCache(std::unique_ptr<CacheHolder> cache);
    void DestroySlot(int slot);
    void CountSlotLinks() const;
    void Subscribe();
    void Unsubscribe();
    static void SceneLoadedNotify(void* param, NotifyInfo* info);
    static void RenderNotify(void* param, NotifyInfo* info);

    ReadObserver& observer_;
    Tab<std::unique_ptr<CacheHolder>> caches_;
    Tab<LinkRecord> links_;
    Tab<MissingFileRecord> missingFiles_;
    MissingFilesHandler missingFilesHandler_ = nullptr;
    std::uint64_t joins_ = 0;
    bool subscribed_ = false;
    // LinkCount's answer for each slot, taken again once the links changed.
    mutable std::vector<int> slotLinks_;
    mutable bool slotLinksStale_ = true;
};
