// Whether a path names something a reader may open: a folder opens for reading on some
// systems (as a file of no bytes), and a FIFO, socket or device would make the open or the
// read wait for a writer that may never come. Checked before anything opens the path.
#pragma once

#include <string>

namespace interchange {

// Why `utf8Path` is no file to read ("Is a directory", "a FIFO, not a regular file"); empty
// for a regular file, and for a name that does not exist or cannot be examined (opening it
// then gives the reason).
std::string NotAFileReason(const std::string& utf8Path);

}  // namespace interchange
