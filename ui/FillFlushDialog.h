// The Fill Cache and Flush Cache dialogs: one procedure for both, working on the exchange
// record the command fills before the dialog opens and reads after OK.
#pragma once

#include "host/Dialog.h"

// The procedure of both dialogs; the exchange record is the creation parameter.
INT_PTR FillFlushDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
