// The Windows backend's view of the windows the plug-in opened: which template a window was
// built from, what kind of control a window is, the windows open now in the order they opened,
// and the spinner's limits. Shared by the backend's pieces; library code never includes it.
#pragma once

#include <vector>

#include "host/Dialog.h"
#include "host/SpinnerValue.h"

namespace win32 {

// Starts watching the thread's dialogs as they are made and shown (idempotent).
void WatchModalDialogs();
// Every dialog, rollout and panel open now, in the order they were made.
std::vector<HWND> OpenHostWindows();
// Destroys them all without a word to their procedures (the host's reset).
void CloseHostWindows();
// True while the host shows a message box of its own: that box is not a plug-in's dialog.
bool IsMessageBoxPending();

// The system's open-file dialog (the top-level window, not the caller's panel in it).
bool IsOpenFileDialog(HWND window);
// Called as a top-level dialog is made with its owner: true when it is the open-file dialog's
// message box refusing a name the embedding program typed, which is then acknowledged from
// inside its modal loop and the typing reported as refused.
bool AcknowledgeOpenFileRefusal(HWND box, HWND owner);

// The id of the module template a window was built from: a rollout's as the host built it, a
// modal dialog's found among the registered modules' dialog resources by its controls (and by
// its caption where two templates have the same controls). 0 when none matches, and for the
// open-file dialog.
int TemplateOfWindow(HWND window);
ControlKind KindOfControl(HWND control);
SpinnerRange SpinnerLimits(HWND spinner);

// A rollout's template, as the host records it when it builds the rollout.
void SetTemplateOfWindow(HWND window, int templateId);

}  // namespace win32
