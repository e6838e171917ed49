// The Cache rollout: its template, its procedure (Load, Reload, Fill Cache, Flush Cache, Keep
// File Handle) and the file and metadata texts it shows.
#pragma once

#include "host/ClassDesc.h"
#include "host/Dialog.h"

class ZirudadaVozaraObject;

class QuillstreamCacheDlgProc final : public ParamMap2UserDlgProc {
public:
    explicit QuillstreamCacheDlgProc(ZirudadaVozaraObject& object) : object_(object) {}
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }

private:
    void Command(HWND hWnd, int id);
    ZirudadaVozaraObject& object_;
};

// The file name, notes, mesh name, artist and project texts of the rollout `window`.
void RefreshCacheRollout(ZirudadaVozaraObject& object, HWND window);
// The notes text alone.
void ShowCacheNotes(ZirudadaVozaraObject& object, HWND window);
// The Reload button, and the Flush Cache and Fill Cache buttons.
void EnableCacheRolloutButtons(HWND window, bool reload, bool fillAndFlush);
// The memory text.
void ShowMemoryText(HWND window, const wchar_t* text);
