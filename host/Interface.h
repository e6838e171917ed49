// The host's core interface: current time and its change callbacks, status prompt, main
// window, host folders, quiet mode, log, playback state.
#pragma once

#include <string>

#include "LogSys.h"
#include "Time.h"
#include "WinTypes.h"

// Told whenever the host's current time changes.
class TimeChangeCallback {
public:
    virtual ~TimeChangeCallback() = default;
    virtual void TimeChanged(TimeValue t) = 0;
};

// Host folders, by their codes.
constexpr int APP_IMPORT_DIR = 2;
constexpr int APP_HELP_DIR = 4;

class Interface {
public:
    virtual ~Interface() = default;
    virtual TimeValue GetTime() = 0;
    virtual void RegisterTimeChangeCallback(TimeChangeCallback* tc) = 0;
    virtual void UnRegisterTimeChangeCallback(TimeChangeCallback* tc) = 0;
    virtual void PushPrompt(const std::wstring& text) = 0;
    virtual void ReplacePrompt(const std::wstring& text) = 0;
    virtual void PopPrompt() = 0;
    virtual HWND GetMAXHWnd() = 0;
    // A host folder by its code; empty for a code the host does not know.
    virtual std::wstring GetDir(int which) = 0;
    virtual BOOL GetQuietMode() = 0;
    virtual LogSys* Log() = 0;
    // Animation playback, and whether it plays in real time (frames dropped to keep pace).
    virtual BOOL IsAnimPlaying() = 0;
    virtual BOOL GetRealTimePlayback() = 0;
    // `angle` (radians) snapped to the angle-snap step when angle snap is on or `forceSnap`.
    virtual float SnapAngle(float angle, BOOL fastSnap = TRUE, BOOL forceSnap = FALSE) = 0;
};

// What the host hands an object being edited.
using IObjParam = Interface;

Interface* GetCOREInterface();

// The host's version: its release number (17000 for release 17) in the upper 16 bits, then
// its interface version and revision.
DWORD Get3DSMAXVersion();
// The version the host core reports: release 17000, interface 44, revision 0.
constexpr DWORD kHostCoreVersion = 0x42682C00;
