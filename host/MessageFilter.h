// Lets a long operation keep the host responsive and notice an ESC press.
#pragma once

#include "WinTypes.h"

namespace MaxSDK {

class WindowsMessageFilter {
public:
    void AddUnfilteredWindow(HWND window);
    // Processes pending window messages; an ESC press among them marks the filter aborted.
    void RunNow();
    bool Aborted() const { return aborted_; }

private:
    bool aborted_ = false;
    int unfilteredWindows_ = 0;
};

}  // namespace MaxSDK

constexpr int VK_ESCAPE_KEY = 0x1B;
#ifdef QS_REAL_WINDOWS
// The system's own, which reads the real keyboard.
#include "SystemWindows.h"
#else
short GetAsyncKeyState(int key);
#endif
