// The order play evaluates its scene frames in: forward, last to first, or shuffled by a seed
// that gives the same order on every run and every platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillstream {

struct PlayOrder {
    enum class Kind { Forward, Reverse, Random };
    Kind kind = Kind::Forward;
    std::uint64_t seed = 0;
};

// "forward", "reverse", "random" (a seed of the system's choosing) or "random:SEED" (decimal,
// 64 bits); false for anything else.
bool ParsePlayOrder(const std::string& text, PlayOrder& order);
// "forward", "reverse", "random:SEED": what repeats the order when given back.
std::string PlayOrderText(const PlayOrder& order);

// A shuffle is held as a list; more frames than this are refused rather than allocated.
constexpr std::int64_t kMaxShuffledFrames = 10'000'000;

// The frames `first` to `last` in the order; a shuffle only up to kMaxShuffledFrames.
class FrameSequence {
public:
    FrameSequence(std::int64_t first, std::int64_t last, const PlayOrder& order);
    std::int64_t Count() const { return last_ - first_ + 1; }
    std::int64_t At(std::int64_t k) const;

private:
    std::int64_t first_;
    std::int64_t last_;
    PlayOrder::Kind kind_;
    std::vector<std::int64_t> shuffled_;
};

}  // namespace quillstream
