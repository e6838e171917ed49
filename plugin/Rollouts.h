// The seam between the object and its rollouts: the dialog procedures the object attaches when
// its parameters are edited, and what the object asks the open rollouts to show. The dialog
// layer (ui/) provides these; a rollout that is not open shows nothing.
#pragma once

#include <cstdint>
#include <string>

#include "host/WinTypes.h"

class ZirudadaVozaraObject;
struct FillFlushExchange;
struct FrameInfoTexts;

// Where the open-file dialog was last left for an object (not saved with the scene): its
// screen rectangle, once `placed`.
struct DialogPlacement {
    bool placed = false;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// Attaches a new dialog procedure, each holding the object, to the parameter, cache,
// statistics, adaptive and about rollouts, in that order.
void AttachRolloutProcs(ZirudadaVozaraObject& object);
// The cache rollout's texts: file name, notes, mesh name, artist and project.
void ShowCacheRolloutTexts(ZirudadaVozaraObject& object);
// The cache rollout's notes field alone.
void ShowCacheRolloutNotes(ZirudadaVozaraObject& object);
// The parameter rollout's notes display.
void ShowParamRolloutNotes(ZirudadaVozaraObject& object, const wchar_t* notes);
// The parameter rollout's In Type and Out Type boxes, after either parameter changed.
void ShowParamRolloutRangeTypes(ZirudadaVozaraObject& object);
// The adaptive rollout's controls, after the groups were derived again.
void RefreshAdaptiveRollout(ZirudadaVozaraObject& object);
// The current-frame and memory texts of the about and cache rollouts.
void ShowFrameInfoTexts(ZirudadaVozaraObject& object, const FrameInfoTexts& texts);
// The statistics rollout's text.
void ShowStatsText(ZirudadaVozaraObject& object, const std::wstring& text);
// The cache rollout's Reload button, and its Flush Cache and Fill Cache buttons.
void EnableCacheButtons(ZirudadaVozaraObject& object, bool reload, bool fillAndFlush);
// The Fill Cache or Flush Cache dialog (the record says which), modal on `parent`: 1 after OK
// with the user's choice in the record, 0 after Cancel.
int OpenFillFlushDialog(HWND parent, FillFlushExchange& record);
// The open-file dialog for a cache file, owned by `owner`, starting at `path`, placed where
// `placement` says and remembering where it was left: 1 with the chosen file in `path`, 0
// when the user cancelled.
int ChooseCacheFile(DialogPlacement& placement, HWND owner, std::wstring& path);
