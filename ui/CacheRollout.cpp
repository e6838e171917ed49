// The Cache rollout.
#include "ui/CacheRollout.h"

#include <iterator>

#include "host/Interface.h"
#include "host/ParamBlock.h"
#include "plugin/CacheCommands.h"
#include "plugin/ParamIds.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "ui/ResourceIds.h"

namespace {

// "Keep File Handle" (3102) and "Maintain Frame Rate" (3103) are bound to their parameters.
constexpr ControlTemplate kControls[] = {
    {-1, ControlKind::GroupBox, L"File I/O", 4, 4, 100, 76},
    {IDC_LOAD, ControlKind::PushButton, L"Load", 10, 16, 42, 14},
    {IDC_RELOAD, ControlKind::PushButton, L"Reload", 56, 16, 42, 14},
    {IDC_FILE_NAME, ControlKind::Static, L"", 10, 34, 90, 18},
    {IDC_KEEP_HANDLE, ControlKind::CheckBox, L"Keep File Handle", 10, 54, 90, 10},
    {IDC_MAINTAIN_FRAME_RATE, ControlKind::CheckBox, L"Maintain Frame Rate", 10, 66, 90, 10},

    {-1, ControlKind::GroupBox, L"Memory Management", 4, 84, 100, 44},
    {IDC_FILL_CACHE, ControlKind::PushButton, L"Fill Cache", 6, 96, 47, 14},
    {IDC_FLUSH_CACHE, ControlKind::PushButton, L"Flush Cache", 55, 96, 47, 14},
    {IDC_MEMORY, ControlKind::Static, L"", 10, 114, 90, 10},

    {-1, ControlKind::GroupBox, L"Metadata", 4, 132, 100, 112},
    {-1, ControlKind::Static, L"Mesh Name:", 10, 144, 47, 8},
    {IDC_MESH_NAME, ControlKind::Static, L"", 58, 144, 44, 16},
    {-1, ControlKind::Static, L"Artist:", 10, 162, 40, 8},
    {IDC_ARTIST, ControlKind::Static, L"", 58, 162, 44, 16},
    {-1, ControlKind::Static, L"Project / Revsion:", 10, 180, 80, 8},
    {IDC_PROJECT, ControlKind::Static, L"", 10, 190, 90, 8},
    {-1, ControlKind::Static, L"Notes:", 10, 202, 40, 8},
    {IDC_NOTES, ControlKind::Static, L"", 10, 212, 90, 28},
};

}  // namespace

const DialogTemplate kCacheRolloutTemplate = {IDD_CACHE, L"",       108,
                                              248,       kControls, std::size(kControls)};

void RefreshCacheRollout(ZirudadaVozaraObject& object, HWND window) {
    const IParamBlock2* block = object.ParamBlock();
    if (!window || !block)
        return;
    SetDlgItemTextW(window, IDC_FILE_NAME, block->GetStr(pb_filename, 0));
    SetDlgItemTextW(window, IDC_NOTES, block->GetStr(pb_notes, 0));
    SetDlgItemTextW(window, IDC_MESH_NAME, block->GetStr(pb_meshname, 0));
    SetDlgItemTextW(window, IDC_ARTIST, block->GetStr(pb_artist, 0));
    SetDlgItemTextW(window, IDC_PROJECT, block->GetStr(pb_project, 0));
}

void ShowCacheNotes(ZirudadaVozaraObject& object, HWND window) {
    if (window && object.ParamBlock())
        SetDlgItemTextW(window, IDC_NOTES, object.ParamBlock()->GetStr(pb_notes, 0));
}

void EnableCacheRolloutButtons(HWND window, bool reload, bool fillAndFlush) {
    EnableWindow(GetDlgItem(window, IDC_RELOAD), reload ? TRUE : FALSE);
    EnableWindow(GetDlgItem(window, IDC_FLUSH_CACHE), fillAndFlush ? TRUE : FALSE);
    EnableWindow(GetDlgItem(window, IDC_FILL_CACHE), fillAndFlush ? TRUE : FALSE);
}

void ShowMemoryText(HWND window, const wchar_t* text) {
    SetDlgItemTextW(window, IDC_MEMORY, text);
}

INT_PTR QuillstreamCacheDlgProc::DlgProc(TimeValue, IParamMap2*, HWND hWnd, UINT msg, WPARAM wParam,
                                         LPARAM) {
    if (msg == WM_INITDIALOG) {
        RefreshCacheRollout(object_, hWnd);
        object_.SetRolloutHWnd(kCacheRollout, hWnd);
        RefreshStats(object_);
        object_.UpdateFrameInfo(GetCOREInterface()->GetTime());
    } else if (msg == WM_COMMAND) {
        Command(hWnd, LOWORD(wParam));
    }
    return FALSE;
}

void QuillstreamCacheDlgProc::Command(HWND hWnd, int id) {
    switch (id) {
        case IDC_LOAD:
            LoadCommand(object_, hWnd, 0);
            break;
        case IDC_FLUSH_CACHE:
            FlushCommand(object_, hWnd);
            break;
        case IDC_FILL_CACHE:
            FillCommand(object_, hWnd);
            break;
        case IDC_RELOAD:
            LoadCommand(object_, hWnd, 1);
            break;
        case IDC_KEEP_HANDLE:
            KeepHandleChanged(object_);
            break;
        default:
            break;
    }
}
