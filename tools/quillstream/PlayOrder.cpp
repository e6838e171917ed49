/*
 * Turns the --order text into a PlayOrder and back again, and lists the frames first to last in
 * that order. ParsePlayOrder fills the kind and the seed. PlayOrderText writes them back out so a
 * random run can be repeated. FrameSequence builds a shuffled list once, at construction, for At
 * to index, while forward and reverse positions are computed without any list.
 */
#include "PlayOrder.h"

#include <charconv>
#include <random>
#include <utility>

namespace quillstream {

bool ParsePlayOrder(const std::string& text, PlayOrder& order) {
    constexpr std::string_view kRandom = "random";
    if (text == "forward" || text == "reverse") {
        order.kind = text == "forward" ? PlayOrder::Kind::Forward : PlayOrder::Kind::Reverse;
        return true;
    }
    if (text.compare(0, kRandom.size(), kRandom) != 0)
        return false;
    order.kind = PlayOrder::Kind::Random;
    if (text.size() == kRandom.size()) {
        std::random_device device;
        // Two draws of the device are joined as the high and low halves of the 64-bit seed.
        order.seed = (std::uint64_t{device()} << 32) | device();
        return true;
    }
    const char* begin = text.data() + kRandom.size() + 1;
    const char* end = text.data() + text.size();
    // Indexing text[kRandom.size()] is in range here because the text is longer than "random". The
    // seed must begin with a digit right after the colon, so "random:" and "randomly" both fail.
    if (text[kRandom.size()] != ':' || begin == end || *begin < '0' || *begin > '9')
        return false;
    const std::from_chars_result r = std::from_chars(begin, end, order.seed);
    // Fails on a seed past 64 bits or on any trailing character, as in "random:12x".
    return r.ec == std::errc() && r.ptr == end;
}

std::string PlayOrderText(const PlayOrder& order) {
    switch (order.kind) {
        case PlayOrder::Kind::Forward:
            return "forward";
        case PlayOrder::Kind::Reverse:
            return "reverse";
        case PlayOrder::Kind::Random:
            break;
    }
    return "random:" + std::to_string(order.seed);
}

FrameSequence::FrameSequence(std::int64_t first, std::int64_t last, const PlayOrder& order)
    : first_(first), last_(last), kind_(order.kind) {
    // No list is built past kMaxShuffledFrames. RunPlay refuses such ranges before it builds a
    // sequence.
    if (kind_ != PlayOrder::Kind::Random || Count() > kMaxShuffledFrames)
        return;
    shuffled_.reserve(static_cast<size_t>(Count()));
    for (std::int64_t f = first; f <= last; ++f)
        shuffled_.push_back(f);
    // Fisher-Yates on the generator's raw output: std::shuffle and the distributions may
    // differ between standard libraries, and the same seed must give the same order anywhere.
    std::mt19937_64 random(order.seed);
    // For 3 frames, i takes 3 then 2: slot 2 swaps with slot random()%3, then slot 1 with slot
    // random()%2.
    for (size_t i = shuffled_.size(); i > 1; --i)
        std::swap(shuffled_[i - 1], shuffled_[random() % i]);
}

std::int64_t FrameSequence::At(std::int64_t k) const {
    switch (kind_) {
        case PlayOrder::Kind::Forward:
            return first_ + k;
        case PlayOrder::Kind::Reverse:
            return last_ - k;
        case PlayOrder::Kind::Random:
            break;
    }
    // The shuffled list is indexed unchecked, so k must lie in 0..Count()-1.
    return shuffled_[static_cast<size_t>(k)];
}

}  // namespace quillstream
