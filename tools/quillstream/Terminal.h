// Whether the program's standard error is a terminal, so that a progress bar can be drawn
// there without filling a redirected file.
#pragma once

namespace quillstream {

bool StderrIsTerminal();

}  // namespace quillstream
