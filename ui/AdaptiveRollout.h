// The Adaptive rollout: its template, its procedure, and the enabled state of the non-selected
// and playback groups, which follow the selected group's settings while "Use Selected Setting"
// is checked for them.
#pragma once

#include "host/ClassDesc.h"
#include "host/Dialog.h"

class ZirudadaVozaraObject;

class QuillstreamAdaptiveDlgProc final : public ParamMap2UserDlgProc {
public:
    explicit QuillstreamAdaptiveDlgProc(ZirudadaVozaraObject& object) : object_(object) {}
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }

private:
    ZirudadaVozaraObject& object_;
};

// While the object's Adaptive rollout is open: the non-selected controls enabled exactly when
// "useSelectedNon" is off, the playback controls exactly when "useSelectedPlayback" is off.
// The selected controls are always enabled.
void EnableAdaptiveControls(ZirudadaVozaraObject& object);
