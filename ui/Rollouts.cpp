// The object's rollouts: attaching their procedures when editing begins, and showing what the
// object asks for in those that are open.
#include "plugin/Rollouts.h"

#include "host/ClassDesc.h"
#include "plugin/CacheCommands.h"
#include "plugin/ParamIds.h"
#include "plugin/QuillstreamParamBlock.h"
#include "plugin/ZirudadaVozaraClassDesc.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "ui/AboutRollout.h"
#include "ui/AdaptiveRollout.h"
#include "ui/CacheRollout.h"
#include "ui/FrameInfo.h"
#include "ui/ParamRollout.h"
#include "ui/StatsRollout.h"

namespace {

// Returns the class descriptor's map for this parameter-block descriptor and map id, or null when
// that rollout is not open.
IParamMap2* OpenMap(MapID map) {
    return GetZirudadaVozaraDesc()->GetParamMap(&GetQuillstreamParamBlockDesc(), map);
}

// The open map takes the procedure. When the map is not open, the procedure is deleted here so it
// is not left without an owner.
void Attach(MapID map, ParamMap2UserDlgProc* proc) {
    if (IParamMap2* pmap = OpenMap(map))
        pmap->SetUserDlgProc(proc);
    else
        proc->DeleteThis();
}

// The object keeps no window of its Parameters rollout: it is the open map's, while the map
// shows this object's block.
HWND ParamRolloutWindow(const ZirudadaVozaraObject& object) {
    // The open map may be showing another object's block. Comparing it with this object's block
    // keeps this object's notes and types out of another object's rollout.
    IParamMap2* map = OpenMap(map_parameters);
    if (!map || !object.ParamBlock() || map->GetParamBlock() != object.ParamBlock())
        return nullptr;
    return map->GetHWnd();
}

}  // namespace

// Each call creates a fresh procedure for each of the five rollouts, and each one holds a
// reference to `object`.
void AttachRolloutProcs(ZirudadaVozaraObject& object) {
    Attach(map_parameters, new QuillstreamParamDlgProc(object));
    Attach(map_cache, new QuillstreamCacheDlgProc(object));
    Attach(map_statistics, new QuillstreamStatsDlgProc(object));
    Attach(map_adaptive, new QuillstreamAdaptiveDlgProc(object));
    Attach(map_about, new QuillstreamAboutDlgProc(object));
}

void ShowCacheRolloutTexts(ZirudadaVozaraObject& object) {
    RefreshCacheRollout(object, object.RolloutHWnd(kCacheRollout));
}

void ShowCacheRolloutNotes(ZirudadaVozaraObject& object) {
    ShowCacheNotes(object, object.RolloutHWnd(kCacheRollout));
}

void ShowParamRolloutNotes(ZirudadaVozaraObject& object, const wchar_t* notes) {
    if (HWND rollout = ParamRolloutWindow(object))
        ShowParamNotes(rollout, notes);
}

// Dereferencing the block is sound here, because ParamRolloutWindow returns a window only when the
// object has a block.
void ShowParamRolloutRangeTypes(ZirudadaVozaraObject& object) {
    if (HWND rollout = ParamRolloutWindow(object))
        ShowRangeTypes(rollout, *object.ParamBlock());
}

// Refreshing the Adaptive rollout consists only of setting which of its controls are enabled.
void RefreshAdaptiveRollout(ZirudadaVozaraObject& object) {
    EnableAdaptiveControls(object);
}

// Each text goes to its own rollout, and either rollout may be closed independently; a closed one
// is skipped.
void ShowFrameInfoTexts(ZirudadaVozaraObject& object, const FrameInfoTexts& texts) {
    if (HWND stats = object.RolloutHWnd(kStatsRollout))
        ShowFrameText(stats, texts.frameText.c_str());
    if (HWND cache = object.RolloutHWnd(kCacheRollout))
        ShowMemoryText(cache, texts.memoryText.c_str());
}

void ShowStatsText(ZirudadaVozaraObject& object, const std::wstring& text) {
    if (HWND stats = object.RolloutHWnd(kStatsRollout))
        ShowStatisticsText(stats, text.c_str());
}

// Does nothing while the Cache rollout is closed.
void EnableCacheButtons(ZirudadaVozaraObject& object, bool reload, bool fillAndFlush) {
    if (HWND cache = object.RolloutHWnd(kCacheRollout))
        EnableCacheRolloutButtons(cache, reload, fillAndFlush);
}
