// The About rollout (template 182): the library's version and the button that opens the
// Support dialog.
#pragma once

#include "host/ClassDesc.h"
#include "host/Dialog.h"
#include "ui/ResourceIds.h"

class ZirudadaVozaraObject;

class QuillstreamAboutDlgProc : public ParamMap2UserDlgProc {
public:
    explicit QuillstreamAboutDlgProc(ZirudadaVozaraObject& object) : object_(&object) {}
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }

private:
    ZirudadaVozaraObject* object_;
};
