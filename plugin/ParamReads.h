// The object's reads of its parameter block by id, named for what they read: the parameter
// mirror, one mirrored parameter after it changed, the adaptive groups' own parameters, and
// what the rollouts show (the file's texts, the range types, the adaptive groups' settings).
#pragma once

#include <cstdint>
#include <span>

#include "evaluation/ParamMirror.h"
#include "host/ParamBlockDesc.h"
#include "host/Time.h"

class IParamBlock2;

// A mirrored parameter: how its value reaches the mirror (at time 0, "strengthType" clamped to
// 0 or 1) and what the object does after the user or a script changed it.
struct MirroredParam {
    enum class Reaction : std::uint8_t {
        None,
        Regimes,                     // the groups derived from the selected one again
        RegimesAndSelection,         // ... and the adaptive state of the selection applied
        Selection,                   // the adaptive state of the selection applied
        RegimesRolloutAndSelection,  // derived again, the adaptive rollout shown, applied
        ResetEvaluation,             // a strength change: nothing built so far holds
    };
    ParamID id;
    Reaction reaction;
    void (*copy)(ParamMirror& mirror, const IParamBlock2& block);
};

// Every mirrored parameter at time 0, then the derived groups.
void ReadParamMirror(ParamMirror& mirror, const IParamBlock2& block);
// The mirrored parameter `id`; null for one that is not mirrored.
const MirroredParam* FindMirroredParam(ParamID id);
// The non-selected and playback groups' own parameters at time 0.
OwnRegimes ReadOwnRegimes(const IParamBlock2& block);

// The file's path and information texts at time 0, as the block holds them now.
struct FileInfoParams {
    const wchar_t* fileName = nullptr;
    const wchar_t* notes = nullptr;
    const wchar_t* meshName = nullptr;
    const wchar_t* artist = nullptr;
    const wchar_t* project = nullptr;
};
FileInfoParams ReadFileInfoParams(const IParamBlock2& block);

// "inType" and "outType" (Hide 0, Hold 1, Repeat 2).
struct RangeTypes {
    int in = 0;
    int out = 0;
};
RangeTypes ReadRangeTypes(const IParamBlock2& block);
void WriteRangeTypes(IParamBlock2& block, RangeTypes types);

// Whether the non-selected and the playback groups use the selected group's setting
// ("useSelectedNon", "useSelectedPlayback").
struct SelectedGroupUse {
    bool nonSelected = false;
    bool playback = false;
};
SelectedGroupUse ReadSelectedGroupUse(const IParamBlock2& block);
// The parameters of the non-selected and of the playback group that the selected group's
// setting replaces.
std::span<const ParamID> NonSelectedGroupParams();
std::span<const ParamID> PlaybackGroupParams();
