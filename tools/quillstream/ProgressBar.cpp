// The progress bar on stderr.
#include "ProgressBar.h"

#include <iostream>
#include <utility>

namespace quillstream {

// With nothing to count, the bar stays off, which also keeps Update from dividing by a zero total.
ProgressBar::ProgressBar(bool on, std::int64_t total, std::string unit)
    : on_(on && total > 0), total_(total), unit_(std::move(unit)) {}

void ProgressBar::Update(std::int64_t done) {
    if (!on_)
        return;
    const int percent = static_cast<int>(done * 100 / total_);
    // Redraws only on a new whole percent or after Clear. With 1000 frames, that is once every 10.
    if (percent == percent_ && shown_)
        return;
    percent_ = percent;
    const int filled = percent * kWidth / 100;
    std::cerr << "\r[" << std::string(static_cast<size_t>(filled), '#')
              << std::string(static_cast<size_t>(kWidth - filled), '.') << "] " << done << "/"
              << total_ << " " << unit_ << std::flush;
    shown_ = true;
}

void ProgressBar::Clear() {
    if (!shown_)
        return;
    // Overwrites the bar plus room for the count and unit with blanks, then returns the cursor to
    // the line's start.
    std::cerr << "\r" << std::string(kWidth + 48, ' ') << "\r" << std::flush;
    shown_ = false;
}

}  // namespace quillstream
