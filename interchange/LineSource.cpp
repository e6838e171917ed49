// Buffered line splitting over the checked read primitive.
#include "LineSource.h"

#include <algorithm>

#include "cachefile/ByteSource.h"

namespace interchange {

bool LineSource::Fill() {
    const std::uint64_t n = std::min<std::uint64_t>(source_.Remaining(), buffer_.size());
    if (n == 0 || !source_.Read(buffer_.data(), n))
        return false;
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
}

bool LineSource::Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        if (pos_ == end_ && !Fill())
            break;
        any = true;
        const char c = buffer_[pos_++];
        // "\r\n" is one line end: the "\n" after a line ended by "\r" is passed over.
        if (c == '\n' && lastWasCr_ && line.empty()) {
            lastWasCr_ = false;
            continue;
        }
        lastWasCr_ = c == '\r';
        if (c == '\n' || c == '\r') {
            ++lineNumber_;
            return true;
        }
        line.push_back(c);
    }
    if (any && !line.empty()) {
        ++lineNumber_;
        return true;
    }
    return false;
}

}  // namespace interchange
