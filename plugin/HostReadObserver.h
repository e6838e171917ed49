// The plug-in's answer to what reading a cache file reports: the loading prompts on the host's
// status line, ESC through the library's message filter, a message box on the host's main
// window, lines on the scripting listener and entries in the host's log.
#pragma once

#include "cachefile/ReadObserver.h"

class HostReadObserver final : public ReadObserver {
public:
    void LoadStarted() override;
    void LoadProgress(int tenths) override;
    void LoadEnded() override;
    void WatchForCancel() override;
    bool CancelRequested() override;
    void ShowError(const std::wstring& text, const std::wstring& caption) override;
    void Warn(const std::wstring& text) override;
    void LogError(const std::wstring& title, const std::wstring& text) override;
};
