// The Parameters rollout: its template and its procedure, which fills the In Type and Out Type
// combo boxes and writes both types back when either changes. Everything else on it is bound
// to the parameter block by the host's parameter map.
#pragma once

#include "host/ClassDesc.h"
#include "host/Dialog.h"

class IParamBlock2;
class ZirudadaVozaraObject;

class QuillstreamParamDlgProc final : public ParamMap2UserDlgProc {
public:
    explicit QuillstreamParamDlgProc(ZirudadaVozaraObject& object) : object_(object) {}
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }

private:
    ZirudadaVozaraObject& object_;
};

// The combo boxes show the block's "inType" and "outType" as they are now.
void ShowRangeTypes(HWND rollout, const IParamBlock2& block);
// The notes display of the rollout.
void ShowParamNotes(HWND rollout, const wchar_t* notes);
