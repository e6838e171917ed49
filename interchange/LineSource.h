// Text lines read from a ByteSource through a fixed buffer, so that a text file of any size is
// read with the same checked primitive as binary input and never held whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ByteSource;

namespace interchange {

class LineSource {
public:
    explicit LineSource(ByteSource& source) : source_(source) {}

    // The next line without its end ("\n", "\r\n" or "\r"); false at the end of the input.
    bool Next(std::string& line);
    // Number of the line Next returned last, from 1.
    std::int64_t LineNumber() const { return lineNumber_; }

private:
    bool Fill();

    static constexpr size_t kBufferSize = 1 << 16;
    ByteSource& source_;
    std::vector<char> buffer_ = std::vector<char>(kBufferSize);
    size_t pos_ = 0;
    size_t end_ = 0;
    bool lastWasCr_ = false;
    std::int64_t lineNumber_ = 0;
};

}  // namespace interchange
