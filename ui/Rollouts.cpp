// The object's rollouts. The dialog procedures and the controls they fill come with the
// dialog layer; until then the parameter maps get no procedure and nothing is drawn.
#include "plugin/Rollouts.h"

#include "host/ClassDesc.h"
#include "plugin/CacheCommands.h"
#include "plugin/ParamIds.h"
#include "plugin/QuillstreamParamBlock.h"
#include "plugin/ZirudadaVozaraClassDesc.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "ui/AboutRollout.h"
#include "ui/FrameInfo.h"

void AttachRolloutProcs(ZirudadaVozaraObject& object) {
    ClassDesc2* cd = GetZirudadaVozaraDesc();
    ParamBlockDesc2* desc = &GetQuillstreamParamBlockDesc();
    for (MapID map : {map_parameters, map_cache, map_statistics, map_adaptive})
        if (IParamMap2* pmap = cd->GetParamMap(desc, map))
            pmap->SetUserDlgProc(nullptr);
    if (IParamMap2* pmap = cd->GetParamMap(desc, map_about))
        pmap->SetUserDlgProc(new QuillstreamAboutDlgProc(object));
}

void ShowCacheRolloutTexts(ZirudadaVozaraObject&) {}

void ShowCacheRolloutNotes(ZirudadaVozaraObject&) {}

void ShowParamRolloutNotes(ZirudadaVozaraObject&, const wchar_t*) {}

void RefreshAdaptiveRollout(ZirudadaVozaraObject&) {}

void ShowFrameInfoTexts(ZirudadaVozaraObject&, const FrameInfoTexts&) {}

void ShowStatsText(ZirudadaVozaraObject&, const std::wstring&) {}

void EnableCacheButtons(ZirudadaVozaraObject&, bool, bool) {}

// Without a dialog layer no dialog opens: as if the user cancelled.
int OpenFillFlushDialog(HWND, FillFlushExchange&) {
    return 0;
}

int ChooseCacheFile(CacheLink&, HWND, std::wstring&) {
    return 0;
}
