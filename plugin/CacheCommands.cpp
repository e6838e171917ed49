// The statistics refresh and the fill, flush and load commands of the cache rollout, which
// scripts reach through the published interface.
#include "CacheCommands.h"

#include <vector>

#include "host/FormatText.h"
#include "host/Interface.h"
#include "host/MessageBox.h"
#include "host/ParamBlock.h"
#include "plugin/FileLoading.h"
#include "plugin/Module.h"
#include "plugin/ParamIds.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "registry/CacheLinkOwner.h"
#include "registry/CacheRegistry.h"
#include "registry/CacheStats.h"
#include "registry/FillFlush.h"
#include "registry/HolderAccess.h"

namespace {

CacheHolder* CacheOf(ZirudadaVozaraObject& object) {
    return object.Cache();
}

// How many objects play the object's cache (itself among them).
int SharingCount(ZirudadaVozaraObject& object) {
    CacheRegistry* registry = object.Registry();
    // Zero when the object has no registry, though the object itself would otherwise be counted.
    return registry ? static_cast<int>(registry->Sharing(object.GetCacheLink()).size()) : 0;
}

bool HasFileName(ZirudadaVozaraObject& object) {
    IParamBlock2* pb = object.ParamBlock();
    // An empty string in the file name parameter means no file is named.
    return pb && pb->GetStr(pb_filename, 0)[0] != L'\0';
}

// Shared by Fill and Flush; returns 1 only if the user confirmed and the cache, looked up again,
// then held entries.
int RunCacheCommand(ZirudadaVozaraObject& object, HWND parent, bool fill,
                    const FillFlushDialog& dialog) {
    CacheHolder* cache = CacheOf(object);
    const int entries = cache ? holder::EntryCount(*cache) : 0;
    // A cache with no entries but a named file still reaches the dialog; its frame range then ends
    // at -1 and nothing runs after OK.
    if (entries == 0 && !HasFileName(object)) {
        MessageBox(parent, L"Cache is empty, nothing to do.", L"Clear Cache", MB_OK);
        return 0;
    }
    // A cache that never loaded has one sample per frame.
    const int steps = cache ? holder::Steps(*cache) : 1;
    FillFlushExchange record;
    record.mode = FillFlushExchange::kWholeCache;
    record.startFrame = 0;
    // Whole frames held: 120 entries at 4 steps give frames 0 to 29.
    record.endFrame = entries / steps - 1;
    // hasSubframes tells the dialog whether the cache holds more than one sample per frame.
    record.hasSubframes = steps > 1 ? 1 : 0;
    record.includeSubframes = 0;
    record.isFill = fill ? 1 : 0;

    int result = 0;
    if (dialog(GetCOREInterface()->GetMAXHWnd(), record)) {
        // The dialog may have run anything: the cache is looked up again.
        cache = CacheOf(object);
        if (cache && holder::EntryCount(*cache) > 0) {
            // Filling reads through the registry's observer; includeSubframes applies only to
            // fill, while flush has a subframes-only mode instead.
            if (fill) {
                ReadObserver& observer = object.Registry()->Observer();
                if (record.mode == FillFlushExchange::kRange)
                    FillRange(*cache, record.includeSubframes, record.startFrame, record.endFrame,
                              observer);
                else
                    FillAll(*cache, record.includeSubframes, observer);
            } else if (record.mode == FillFlushExchange::kRange) {
                FlushRange(*cache, record.startFrame, record.endFrame);
            } else if (record.mode == FillFlushExchange::kSubframesOnly) {
                FlushSubframes(*cache);
            } else {
                FlushAll(*cache);
            }
            result = 1;
        }
    }
    // The texts and frame info refresh whether or not the dialog was confirmed.
    RefreshStats(object);
    object.UpdateFrameInfo(GetCOREInterface()->GetTime());
    return result;
}

}  // namespace

std::wstring CacheStatsText(ZirudadaVozaraObject& object) {
    CacheHolder* cache = CacheOf(object);
    return cache ? BuildStatsText(*cache, SharingCount(object)) : L"Cache Is Empty";
}

void RefreshStats(ZirudadaVozaraObject& object) {
    CacheHolder* cache = CacheOf(object);
    // The statistics text is only replaced when a cache exists; the buttons depend on a named file
    // and on loaded entries.
    if (object.RolloutHWnd(kStatsRollout) && cache)
        ShowStatsText(object, CacheStatsText(object));
    if (object.RolloutHWnd(kCacheRollout))
        EnableCacheButtons(object, HasFileName(object), cache && holder::EntryCount(*cache) > 0);
}

void RefreshCacheViews(ZirudadaVozaraObject& object) {
    CacheRegistry* registry = object.Registry();
    if (!registry)
        return;
    // Every object sharing this cache, this one included, is told; links without an owner are
    // skipped.
    for (CacheLink* link : registry->Sharing(object.GetCacheLink()))
        if (link->owner)
            link->owner->ShowCacheChanged();
}

void ShowCacheViews(ZirudadaVozaraObject& object) {
    if (object.RolloutHWnd(kCacheRollout))
        ShowCacheRolloutTexts(object);
    RefreshStats(object);
    object.UpdateFrameInfo(GetCOREInterface()->GetTime());
}

int FillCommand(ZirudadaVozaraObject& object, HWND parent, const FillFlushDialog& dialog) {
    return RunCacheCommand(object, parent, true, dialog);
}

int FlushCommand(ZirudadaVozaraObject& object, HWND parent, const FillFlushDialog& dialog) {
    return RunCacheCommand(object, parent, false, dialog);
}

void KeepHandleChanged(ZirudadaVozaraObject& object) {
    IParamBlock2* pb = object.ParamBlock();
    // Only turning the option off acts: a missing parameter block or an option still on returns at
    // once.
    if (!pb || pb->GetInt(pb_keepHandle, 0))
        return;
    if (CacheHolder* cache = CacheOf(object); cache && cache->HasReadHandle())
        cache->CloseReadHandle();
}

int LoadCommand(ZirudadaVozaraObject& object, HWND parent, int reload) {
    hmf::InfoBlock info{};
    // A reload uses Reload mode and asks nothing; the question below is only asked for a first
    // load with a parent window.
    SharedLoad::Mode mode = reload ? SharedLoad::Mode::Reload : SharedLoad::Mode::Join;
    if (parent && !reload) {
        const int instances = CacheOf(object) ? SharingCount(object) : 0;
        if (instances >= 2) {
            const int answer = MessageBox(
                parent,
                FormatText(L"This cache is shared amongst %d objects\nDo you want to load a new "
                           L"file for all objects?",
                           instances),
                L"Quillstream - Load", MB_YESNOCANCEL);
            if (answer == IDCANCEL)
                return 0;
            // Yes keeps Join, loading the new file for every sharer; No loads it for this object
            // alone; Cancel returns 0 without loading.
            if (answer == IDNO)
                mode = SharedLoad::Mode::Separate;
        }
    }
    int maintainFrameRate = TRUE;
    Interval ignored = FOREVER;
    // TRUE is used when there is no parameter block or the value cannot be read.
    if (!object.ParamBlock() ||
        !object.ParamBlock()->GetValue(pb_maintainFrameRate, 0, maintainFrameRate, ignored))
        maintainFrameRate = TRUE;

    // info is handed to the load to fill; its contents are not used here afterwards.
    const int status = LoadFromDialog(object, parent, &info, mode, maintainFrameRate != 0);
    if (status && object.RolloutHWnd(kCacheRollout))
        ShowCacheRolloutTexts(object);
    RefreshStats(object);
    if (EditingInterface())
        object.UpdateFrameInfo(GetCOREInterface()->GetTime());
    // A load that ran rebuilt every object of the cache, this one among them, and told their
    // dependents; otherwise the object is told here, once.
    if (!status)
        object.InvalidateMesh(PART_ALL);
    return status;
}
