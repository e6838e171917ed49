// The object's reads of its parameter block by id: the parameter mirror, one mirrored
// parameter after it changed, the adaptive groups' own parameters, and the time mapping's two
// animated parameters.
#pragma once

#include "evaluation/ParamMirror.h"
#include "host/ParamBlockDesc.h"
#include "host/Time.h"

class IParamBlock2;

// Every mirrored parameter at time 0, then the derived groups.
void ReadParamMirror(ParamMirror& mirror, const IParamBlock2& block);
// The mirror field of parameter `id` from the block at time 0 ("strengthType" clamped to 0
// or 1); an id that is not mirrored changes nothing.
void CopyMirroredParam(ParamMirror& mirror, const IParamBlock2& block, ParamID id);
// The non-selected and playback groups' own parameters at time 0.
OwnRegimes ReadOwnRegimes(const IParamBlock2& block);
