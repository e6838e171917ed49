// Text conversions shared by every platform.
#include "TextConvert.h"

size_t Utf16Length(std::wstring_view wide) {
    size_t units = 0;
    for (wchar_t c : wide) units += (sizeof(wchar_t) > 2 && static_cast<unsigned long>(c) > 0xFFFF) ? 2 : 1;
    return units;
}
