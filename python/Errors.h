// The module's own exception type, `quillstream.Error`: every failure the reader, the writer
// or the plug-in reports, and every refused input, carries its message in one.
#pragma once

#include <stdexcept>
#include <string>

namespace qspy {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An index outside what it indexes: raised as a quillstream.Error that is also an IndexError,
// so that iterating by index stops where it should.
struct IndexOutOfRange : Error {
    using Error::Error;
};

}  // namespace qspy
