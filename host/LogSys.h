// The host's log: error and information entries, shown as a dialog unless in quiet mode.
#pragma once

#include <string>

#include "FormatText.h"
#include "WinTypes.h"

constexpr DWORD SYSLOG_ERROR = 0x00000001;
constexpr DWORD SYSLOG_WARN = 0x00000002;
constexpr DWORD SYSLOG_INFO = 0x00000004;
constexpr DWORD SYSLOG_DEBUG = 0x00000008;

class LogSys {
public:
    virtual ~LogSys() = default;
    virtual void Write(DWORD type, bool dialogue, const std::wstring& title,
                       const std::wstring& text) = 0;

    template <class... Args>
    void LogEntry(DWORD type, bool dialogue, const std::wstring& title, std::wstring_view format,
                  const Args&... args) {
        Write(type, dialogue, title, FormatText(format, args...));
    }
};
