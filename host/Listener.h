// The host's scripting listener: lines for the user.
#pragma once

#include <string>

#include "FormatText.h"

class CharStream {
public:
    virtual ~CharStream() = default;
    virtual void puts(const std::wstring& text) = 0;

    // Formats through fmt, so %s reads the same on every platform, then hands the whole text to
    // puts.
    template <class... Args>
    void printf(std::wstring_view format, const Args&... args) {
        puts(FormatText(format, args...));
    }
};

class Listener {
public:
    CharStream* edit_stream = nullptr;
};

extern Listener* the_listener;
