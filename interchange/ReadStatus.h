// What a reader of another tool's file returns: success, or one line naming the file and the
// place in it ("shot.obj:12: ...", "shot.pc2: sample 3, point 7: ...").
#pragma once

#include <string>
#include <utility>

namespace interchange {

struct ReadStatus {
    bool ok = true;
    std::string message;  // the error when !ok

    static ReadStatus Ok() { return {}; }
    static ReadStatus Error(std::string text) { return {false, std::move(text)}; }
    explicit operator bool() const { return ok; }
};

}  // namespace interchange
