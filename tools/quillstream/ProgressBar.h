// The bar long commands draw on stderr while they work, when stderr is a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace quillstream {

// Redrawn when the share done changes by a percent. When the command's own output goes to the
// same terminal, Clear() takes the bar away before each line of it and Update() draws it again.
class ProgressBar {
public:
    // `unit` names what is counted ("frames", "samples").
    ProgressBar(bool on, std::int64_t total, std::string unit);

    void Update(std::int64_t done);
    // Erases the bar's line.
    void Clear();

private:
    static constexpr int kWidth = 30;
    bool on_;
    std::int64_t total_;
    std::string unit_;
    int percent_ = -1;
    bool shown_ = false;
};

}  // namespace quillstream
