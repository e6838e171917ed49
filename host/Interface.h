// The host's core interface: current time, status prompt, main window, quiet mode, log,
// playback state.
#pragma once

#include <string>

#include "LogSys.h"
#include "Time.h"
#include "WinTypes.h"

class Interface {
public:
    virtual ~Interface() = default;
    virtual TimeValue GetTime() = 0;
    virtual void PushPrompt(const std::wstring& text) = 0;
    virtual void ReplacePrompt(const std::wstring& text) = 0;
    virtual void PopPrompt() = 0;
    virtual HWND GetMAXHWnd() = 0;
    virtual BOOL GetQuietMode() = 0;
    virtual LogSys* Log() = 0;
    // Animation playback, and whether it plays in real time (frames dropped to keep pace).
    virtual BOOL IsAnimPlaying() = 0;
    virtual BOOL GetRealTimePlayback() = 0;
};

Interface* GetCOREInterface();
