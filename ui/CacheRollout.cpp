// The Cache rollout.
#include "ui/CacheRollout.h"

#include "host/Interface.h"
#include "host/ParamBlock.h"
#include "plugin/CacheCommands.h"
#include "plugin/ParamReads.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "ui/ResourceIds.h"

// Copies the five texts ReadFileInfoParams reads from the block into their controls. A null window
// or a missing block leaves the rollout as it is.
void RefreshCacheRollout(ZirudadaVozaraObject& object, HWND window) {
    const IParamBlock2* block = object.ParamBlock();
    if (!window || !block)
        return;
    const FileInfoParams texts = ReadFileInfoParams(*block);
    SetDlgItemTextW(window, IDC_FILE_NAME, texts.fileName);
    SetDlgItemTextW(window, IDC_NOTES, texts.notes);
    SetDlgItemTextW(window, IDC_MESH_NAME, texts.meshName);
    SetDlgItemTextW(window, IDC_ARTIST, texts.artist);
    SetDlgItemTextW(window, IDC_PROJECT, texts.project);
}

// Only the notes control is rewritten, though all five texts are read to get it.
void ShowCacheNotes(ZirudadaVozaraObject& object, HWND window) {
    if (window && object.ParamBlock())
        SetDlgItemTextW(window, IDC_NOTES, ReadFileInfoParams(*object.ParamBlock()).notes);
}

// Fill Cache and Flush Cache share one switch; Reload has its own.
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
        // The texts are filled through the window handed in. RefreshStats and UpdateFrameInfo take
        // only the object, so the rollout's handle is recorded with it before they run.
        RefreshCacheRollout(object_, hWnd);
        object_.SetRolloutHWnd(kCacheRollout, hWnd);
        RefreshStats(object_);
        // The frame information is shown for the host's current time as the rollout opens.
        object_.UpdateFrameInfo(GetCOREInterface()->GetTime());
    } else if (msg == WM_COMMAND) {
        Command(hWnd, LOWORD(wParam));
    }
    return FALSE;
}

void QuillstreamCacheDlgProc::Command(HWND hWnd, int id) {
    switch (id) {
        case IDC_LOAD:
            // Load and Reload differ only in the last argument: 0 here, 1 for Reload.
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
        // Any other command, such as an edit field's notification, is ignored.
        default:
            break;
    }
}
