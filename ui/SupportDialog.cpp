// The Support dialog (template 201): its controls, its procedure and the manual it opens.
#include "ui/SupportDialog.h"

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

// The system information is gathered again each time the dialog opens.
void FillSupportDialog(HWND dialog) {
    std::wstring info;
    AppendSystemInfo(info);
    SetDlgItemTextW(dialog, IDC_SUPPORT_INFO, info.c_str());
    SetDlgItemTextW(dialog, IDC_SUPPORT_BUY, L"Buy");
}

void SendSupportMail() {
    ShellOpen(SupportMailLink());
}

// The object passed as lParam is not read by this procedure.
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
            // The button id becomes the dialog's result, which OpenSupportDialog returns.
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
    // Every command is reported as handled, whether or not a case matched it.
    return TRUE;
}

}  // namespace

// Returns what DialogBoxParamW returns: the id of the button that closed the dialog, or -1 if the
// dialog could not be created.
INT_PTR OpenSupportDialog(HWND parent, ZirudadaVozaraObject* object) {
    return DialogBoxParamW(ModuleInstance(), MAKEINTRESOURCEW(IDD_SUPPORT), parent, &SupportDlgProc,
                           reinterpret_cast<LPARAM>(object));
}

void OpenManual(HWND owner) {
    const std::wstring folder = GetCOREInterface()->GetDir(APP_HELP_DIR);
    const std::wstring manual = folder + platform::kPathSeparator + kManualFileName;
    // Opening the manual for reading is the test that it is there and readable before the shell is
    // asked to open it.
    if (BinaryFile::OpenRead(manual)) {
        ShellOpen(manual);
        return;
    }
    const std::wstring question =
        FormatText(L"Help File: \n\t%s\nnot found in Help Directory: \n\t%s\n\nBrowse?",
                   kManualFileName, folder);
    // Answering Yes opens the help folder itself in the shell, so the user can look for the
    // manual.
    if (MessageBox(owner, question, L"Error Opening Help File", MB_YESNO) == IDYES)
        ShellOpen(folder);
}
