// The Statistics rollout: the statistics text of the object's cache and the current-frame text.
#pragma once

#include "host/ClassDesc.h"
#include "host/Dialog.h"

class ZirudadaVozaraObject;

class QuillstreamStatsDlgProc final : public ParamMap2UserDlgProc {
public:
    explicit QuillstreamStatsDlgProc(ZirudadaVozaraObject& object) : object_(object) {}
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }

private:
    ZirudadaVozaraObject& object_;
};

void ShowStatisticsText(HWND window, const wchar_t* text);
void ShowFrameText(HWND window, const wchar_t* text);
