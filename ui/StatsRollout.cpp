// The Statistics rollout.
#include "ui/StatsRollout.h"

#include <iterator>

#include "plugin/ZirudadaVozaraObject.h"
#include "registry/CacheRegistry.h"
#include "registry/CacheStats.h"
#include "ui/ResourceIds.h"

namespace {

constexpr ControlTemplate kControls[] = {
    {-1, ControlKind::Static, L"File:", 6, 4, 40, 8},
    {IDC_STATS_TEXT, ControlKind::Static, L"Verts: 0\nFaces: 0", 6, 14, 98, 84},
    {-1, ControlKind::Static, L"Frame:", 6, 102, 40, 8},
    {IDC_FRAME_TEXT, ControlKind::Static, L"", 6, 112, 98, 92},
};

}  // namespace

const DialogTemplate kStatisticsRolloutTemplate = {IDD_STATISTICS,      L"", 108, 208, kControls,
                                                   std::size(kControls)};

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
    object_.SetRolloutHWnd(kStatsRollout, hWnd);
    CacheRegistry* registry = ProcessCacheRegistry();
    if (CacheHolder* cache = registry ? registry->GetCache(&object_.GetCacheLink()) : nullptr)
        ShowStatisticsText(hWnd, BuildStatsText(*cache, cache->IsMultiFile() ? 1 : 0).c_str());
    return FALSE;
}
