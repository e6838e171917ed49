// The module's own exception type, `quillstream.Error`: every failure the reader, the writer
// or the plug-in reports, and every refused input, carries its message in one.
#pragma once

#include <stdexcept>
#include <string>

namespace qspy {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace qspy
