// Text conversions shared by every platform.
#include "TextConvert.h"

#include <cstdint>

size_t Utf16Length(std::wstring_view wide) {
    size_t units = 0;
    // Beyond the BMP only where wchar_t holds whole code points; a 16-bit wchar_t is UTF-16.
    for (wchar_t c : wide)
        units += (static_cast<std::uint32_t>(c) >> 16) != 0 ? 2 : 1;
    return units;
}
