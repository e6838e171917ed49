// The mouse cursor: the system's standard shapes and the one shown now. Headless: the shape
// shown is recorded (Host::Cursor) and nothing is drawn.
#pragma once

#include "WinTypes.h"

// The same handle type as the system headers', so that a file may include both.
using HCURSOR = struct HICON__*;

enum class StandardCursor { Arrow, Wait };

// The system's cursor of that shape (LoadCursorW with no instance and a standard id).
HCURSOR LoadStandardCursor(StandardCursor shape);
// Shows `cursor` and returns the one shown before (the system's SetCursor; named apart from
// it so that a file may include the system headers too).
HCURSOR SetCursorShape(HCURSOR cursor);

// Shows the wait cursor for its lifetime and puts the previous one back on every way out.
class WaitCursor {
public:
    WaitCursor() : previous_(SetCursorShape(LoadStandardCursor(StandardCursor::Wait))) {}
    ~WaitCursor() { SetCursorShape(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};
