// The host's debug output, for internal inconsistencies.
#pragma once

#include <string>

#include "FormatText.h"

void DebugPrintText(const std::wstring& text);

template <class... Args>
void DebugPrint(std::wstring_view format, const Args&... args) {
    DebugPrintText(FormatText(format, args...));
}
