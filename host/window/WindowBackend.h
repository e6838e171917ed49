// What each window system (headless/, win32/) does its own way, for the host's pieces that are
// the same on both (parameter maps, the host core's message boxes and cursor): the main window, a
// rollout's window in the command panel, showing a message box, the cursor shapes. Library code
// never includes this header.
#pragma once

#include <functional>
#include <string>

#include "host/Cursor.h"
#include "host/WinTypes.h"

namespace backend {

using RolloutProcedure = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;

// The host's main window, the owner of the plug-in's dialogs and message boxes.
HWND MainWindow();

// A rollout built from the module's template `templateId`, placed in the command panel at
// (`left`, `top`); every message of the window goes to `proc`. Null when the module has no
// such template.
HWND OpenRolloutWindow(HINSTANCE module, int templateId, int left, int top, RolloutProcedure proc);
// Closes it without a message to its procedure (the parameter map has told it already).
void CloseRolloutWindow(HWND rollout);

// Shows a message box the host has recorded and returns the button that closed it; `answer`
// is the button the embedding program queued for the user to press.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type,
                   int answer);

// The system's cursor of that shape, and showing one.
HCURSOR CursorOf(StandardCursor shape);
void ShowCursorShape(HCURSOR cursor);

}  // namespace backend
