// Whether the program's standard streams are terminals, so that a progress bar is drawn only
// where someone watches it and never fills a redirected file.
#pragma once

namespace quillstream {

bool StdoutIsTerminal();
bool StderrIsTerminal();

}  // namespace quillstream
