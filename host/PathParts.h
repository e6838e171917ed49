// A path's parts as the open-file dialog reads a typed name: either slash separates folders, and
// the name starts after the last separator or the drive.
#pragma once

#include <cstddef>
#include <string>

inline bool IsPathSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Where the file name starts in `path`; 0 when the path is a bare name.
inline std::size_t PathNameStart(const std::wstring& path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsPathSeparator(path[i - 1]) || path[i - 1] == L':')
            return i;
    return 0;
}
