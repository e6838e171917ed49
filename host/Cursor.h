// The mouse cursor: the system's standard shapes and the one shown now. Headless: the shape
// shown is recorded (HeadlessHost::Cursor) and nothing is drawn.
#pragma once

#include "WinTypes.h"

// The same handle type as the system headers', so that a file may include both.
using HCURSOR = struct HICON__*;

enum class StandardCursor { Arrow, Wait };

// The system's cursor of that shape (LoadCursorW with no instance and a standard id).
HCURSOR LoadStandardCursor(StandardCursor shape);
// Shows `cursor` and returns the one shown before (SetCursor).
HCURSOR SetCursor(HCURSOR cursor);

// Shows the wait cursor for its lifetime and puts the previous one back on every way out.
class WaitCursor {
public:
    WaitCursor() : previous_(SetCursor(LoadStandardCursor(StandardCursor::Wait))) {}
    ~WaitCursor() { SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};
