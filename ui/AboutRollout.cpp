// The About rollout's controls and procedure.
#include "ui/AboutRollout.h"

#include <string>

#include "host/FormatText.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "ui/SupportDialog.h"
#include "ui/SupportInfo.h"

// On WM_INITDIALOG the window is recorded with the object and the version text is filled in; the
// Support button opens the Support dialog for the object. Every message returns FALSE.
INT_PTR QuillstreamAboutDlgProc::DlgProc(TimeValue, IParamMap2*, HWND hWnd, UINT msg, WPARAM wParam,
                                         LPARAM) {
    if (msg == WM_INITDIALOG) {
        object_->SetRolloutHWnd(kAboutRollout, hWnd);
        const std::wstring version = FormatText(L"Quillstream Reader V%s", VersionText());
        SetDlgItemTextW(hWnd, IDC_ABOUT_VERSION, version.c_str());
    } else if (msg == WM_COMMAND && LOWORD(wParam) == IDC_ABOUT_SUPPORT) {
        OpenSupportDialog(hWnd, object_);
    }
    return FALSE;
}
