// Conversions between the cache file's UTF-8 and the library's wide text. Limits on wide
// text count UTF-16 code units, as on the target platform, whatever wchar_t is here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Converts UTF-8 to wide text; false when the bytes are not valid UTF-8.
bool Utf8ToWide(std::string_view utf8, std::wstring& out);
std::string WideToUtf8(std::wstring_view wide);
// Number of UTF-16 code units needed for `wide`.
size_t Utf16Length(std::wstring_view wide);
