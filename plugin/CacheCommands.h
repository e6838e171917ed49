// The cache commands an object's rollouts and scripts run: refreshing the statistics, filling
// and flushing through the Fill Cache and Flush Cache dialogs, and loading or reloading a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/WinTypes.h"
#include "plugin/Rollouts.h"

class ZirudadaVozaraObject;

// What the Fill Cache and Flush Cache dialogs show and return.
struct FillFlushExchange {
    enum Mode : std::int32_t { kWholeCache = 0, kRange = 1, kSubframesOnly = 2 };
    std::int32_t mode = kWholeCache;
    std::int32_t startFrame = 0;
    std::int32_t endFrame = 0;
    std::int32_t hasSubframes = 0;
    std::int32_t includeSubframes = 0;  // fill only
    std::int32_t isFill = 0;
};

// Shows the dialog the record asks for, owned by `parent`; 1 after OK (the record then holds
// the user's choice), 0 after Cancel. The rollouts' OpenFillFlushDialog (plugin/Rollouts.h).
using FillFlushDialog = std::function<int(HWND parent, FillFlushExchange& record)>;

// The statistics text of the object's cache, counting the objects that share it; "Cache Is
// Empty" without a cache.
std::wstring CacheStatsText(ZirudadaVozaraObject& object);
// The statistics rollout's text and the cache rollout's buttons, while they are open.
void RefreshStats(ZirudadaVozaraObject& object);
// After a script loaded, filled or flushed the object's cache: the open rollouts of every
// object playing that cache show its file, statistics, buttons, frame and memory texts anew.
void RefreshCacheViews(ZirudadaVozaraObject& object);
// The open rollouts of this one object show its file, statistics, buttons, frame and memory
// texts anew.
void ShowCacheViews(ZirudadaVozaraObject& object);

// Ask what to fill or flush, do it, refresh the texts. 1 when an operation ran. A cache with
// nothing loaded and no file named says so in a message box on `parent`.
int FillCommand(ZirudadaVozaraObject& object, HWND parent,
                const FillFlushDialog& dialog = OpenFillFlushDialog);
int FlushCommand(ZirudadaVozaraObject& object, HWND parent,
                 const FillFlushDialog& dialog = OpenFillFlushDialog);

// "Keep File Handle" turned off closes the handle the object's cache keeps open; turned on,
// the next read keeps its handle.
void KeepHandleChanged(ZirudadaVozaraObject& object);

// Loads a file chosen in the open dialog (reload 0) or the object's own file again (reload 1);
// without a parent window nothing is asked or shown. Non-zero on success.
int LoadCommand(ZirudadaVozaraObject& object, HWND parent, int reload);
