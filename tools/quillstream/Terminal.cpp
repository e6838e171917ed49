// The terminal test of each system's C runtime.
#include "Terminal.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quillstream {

namespace {

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

}  // namespace

bool StdoutIsTerminal() {
    return IsTerminal(stdout);
}

bool StderrIsTerminal() {
    return IsTerminal(stderr);
}

}  // namespace quillstream
