// The Statistics rollout.
#include "ui/StatsRollout.h"

#include "plugin/CacheCommands.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "ui/ResourceIds.h"

void ShowStatisticsText(HWND window, const wchar_t* text) {
    SetDlgItemTextW(window, IDC_STATS_TEXT, text);
}

void ShowFrameText(HWND window, const wchar_t* text) {
    SetDlgItemTextW(window, IDC_FRAME_TEXT, text);
}

INT_PTR QuillstreamStatsDlgProc::DlgProc(TimeValue, IParamMap2*, HWND hWnd, UINT msg, WPARAM,
                                         LPARAM) {
    if (msg != WM_INITDIALOG)
        return FALSE;
    // The handle is recorded so that later frame and statistics updates reach this rollout.
    object_.SetRolloutHWnd(kStatsRollout, hWnd);
    // With no cache, the statistics control keeps the template's text.
    if (object_.Cache())
        ShowStatisticsText(hWnd, CacheStatsText(object_).c_str());
    // FALSE is returned even for WM_INITDIALOG.
    return FALSE;
}
