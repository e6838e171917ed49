// The Support dialog (template 201): its controls, its procedure and the manual it opens.
#include "ui/SupportDialog.h"

#include <iterator>
#include <string>

#include "host/BinaryFile.h"
#include "host/FormatText.h"
#include "host/Interface.h"
#include "host/MessageBox.h"
#include "host/Platform.h"
#include "plugin/Module.h"
#include "ui/SupportConfig.h"
#include "ui/SupportInfo.h"

namespace {

constexpr ControlTemplate kSupportControls[] = {
    // clang-format off
    {-1, ControlKind::Static,
     L"If you are encountering problems with Quillstream, please contact Halverstoke at:",
     7, 7, 338, 10},
    {IDC_SUPPORT_MAIL, ControlKind::PushButton, support_config::kSupportAddressLabel,
     7, 20, 130, 14},
    {-1, ControlKind::Static,
     L"In addition to describing your problem, please include (Ctrl-C) the information below.",
     7, 40, 338, 10},
    {-1, ControlKind::GroupBox, L"Support Info", 7, 56, 338, 96},
    {IDC_SUPPORT_INFO, ControlKind::RichEdit, L"", 13, 68, 326, 78, ES_MULTILINE | ES_READONLY},
    {-1, ControlKind::GroupBox, L"Another Great Product From:", 7, 158, 338, 62},
    {-1, ControlKind::Bitmap, L"Halverstoke logo", 13, 170, 80, 44},
    {-1, ControlKind::Bitmap, L"Quillstream logo", 99, 170, 80, 44},
    {IDC_SUPPORT_HOMEPAGE, ControlKind::PushButton, support_config::kHomePageLabel,
     229, 170, 110, 14},
    {IDC_SUPPORT_HELPFILE, ControlKind::PushButton, L"Open Help File", 229, 186, 110, 14},
    {IDC_SUPPORT_BUY, ControlKind::PushButton, L"", 229, 202, 110, 14},
    {IDOK, ControlKind::DefPushButton, L"OK", 295, 226, 50, 14},
    // clang-format on
};

void FillSupportDialog(HWND dialog) {
    std::wstring info;
    AppendSystemInfo(info);
    SetDlgItemTextW(dialog, IDC_SUPPORT_INFO, info.c_str());
    SetDlgItemTextW(dialog, IDC_SUPPORT_BUY, L"Buy");
}

void SendSupportMail() {
    ShellOpen(SupportMailLink());
}

INT_PTR SupportDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        FillSupportDialog(dialog);
        CenterWindow(dialog, GetParent(dialog));
        return TRUE;
    }
    if (msg != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            break;
        case IDC_SUPPORT_MAIL:
            SendSupportMail();
            break;
        case IDC_SUPPORT_HELPFILE:
            OpenManual(dialog);
            break;
        case IDC_SUPPORT_HOMEPAGE:
            ShellOpen(support_config::kHomePage);
            break;
        case IDC_SUPPORT_BUY:
            ShellOpen(support_config::kShopPage);
            break;
        default:
            break;
    }
    return TRUE;
}

}  // namespace

extern const DialogTemplate kSupportDialogTemplate = {
    IDD_SUPPORT, L"Quillstream - Support", 352, 247, kSupportControls, std::size(kSupportControls)};

INT_PTR OpenSupportDialog(HWND parent, ZirudadaVozaraObject* object) {
    return DialogBoxParamW(ModuleInstance(), MAKEINTRESOURCEW(IDD_SUPPORT), parent, &SupportDlgProc,
                           reinterpret_cast<LPARAM>(object));
}

void OpenManual(HWND owner) {
    const std::wstring folder = GetCOREInterface()->GetDir(APP_HELP_DIR);
    const std::wstring manual = folder + platform::kPathSeparator + kManualFileName;
    if (BinaryFile::OpenRead(manual)) {
        ShellOpen(manual);
        return;
    }
    const std::wstring question =
        FormatText(L"Help File: \n\t%s\nnot found in Help Directory: \n\t%s\n\nBrowse?",
                   kManualFileName, folder);
    if (MessageBox(owner, question, L"Error Opening Help File", MB_YESNO) == IDYES)
        ShellOpen(folder);
}
