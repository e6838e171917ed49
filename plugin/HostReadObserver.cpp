// Reading reported through the host.
#include "HostReadObserver.h"

#include "plugin/EscWatch.h"
#include "cachefile/LoadingPrompts.h"
#include "host/Interface.h"
#include "host/Listener.h"
#include "host/LogSys.h"
#include "host/MessageBox.h"

// Pushes a prompt that LoadProgress replaces and LoadEnded pops, so the three calls must come in
// that order to leave the status line as it was.
void HostReadObserver::LoadStarted() {
    GetCOREInterface()->PushPrompt(LoadingPrompt(0));
}

void HostReadObserver::LoadProgress(int tenths) {
    GetCOREInterface()->ReplacePrompt(LoadingPrompt(tenths));
}

void HostReadObserver::LoadEnded() {
    GetCOREInterface()->PopPrompt();
}

void HostReadObserver::WatchForCancel() {
    // This call creates the filter and adds the main window to it, so that is done before
    // CancelRequested first reads it.
    EscWatch();
    // Forget a press from before the load: only one made while it runs cancels it.
    GetAsyncKeyState(VK_ESCAPE_KEY);
}

bool HostReadObserver::CancelRequested() {
    MaxSDK::WindowsMessageFilter& filter = EscWatch();
    // The filter runs before Aborted is read, so the answer covers messages up to this call.
    filter.RunNow();
    return filter.Aborted();
}

void HostReadObserver::ShowError(const std::wstring& text, const std::wstring& caption) {
    MessageBox(GetCOREInterface()->GetMAXHWnd(), text, caption, MB_OK);
}

void HostReadObserver::Warn(const std::wstring& text) {
    the_listener->edit_stream->puts(text);
}

void HostReadObserver::LogError(const std::wstring& title, const std::wstring& text) {
    Interface* ip = GetCOREInterface();
    ip->Log()->Write(SYSLOG_ERROR, !ip->GetQuietMode(), title, text);
}
