// The versions `quillstream --version` reports.
#pragma once

#include <string>

namespace quillstream {

// The project's version: the program's, and the plug-in module's (whose LibVersion is the SDK
// version it was built against, not its own).
const char* ProgramVersion();
// The program's version, then the module's and the file the program would load.
std::string VersionText();

}  // namespace quillstream
