// The About rollout's controls and procedure.
#include "ui/AboutRollout.h"

#include <iterator>
#include <string>

#include "host/FormatText.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "ui/SupportDialog.h"
#include "ui/SupportInfo.h"

namespace {

constexpr ControlTemplate kAboutControls[] = {
    {-1, ControlKind::Bitmap, L"Quillstream logo", 4, 4, 100, 30},
    {IDC_ABOUT_VERSION, ControlKind::Static, L"Version", 2, 38, 104, 8},
    {IDC_ABOUT_SUPPORT, ControlKind::PushButton, L"Support", 29, 50, 50, 14},
};

}  // namespace

extern const DialogTemplate kAboutRolloutTemplate = {
    IDD_ABOUT, L"", 108, 68, kAboutControls, std::size(kAboutControls)};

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
