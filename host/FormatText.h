// printf-style formatting of the system's wide texts. fmt reads %s the same way on every
// platform, which the C library's wide printf does not.
#pragma once

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>
#include <string_view>

template <class... Args>
std::wstring FormatText(std::wstring_view format, const Args&... args) {
    return fmt::sprintf(format, args...);
}
