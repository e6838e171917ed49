// What the commands share: byte counts, and number and choice options.
#include "Command.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <system_error>

#include <fmt/format.h>

namespace quillstream {

std::string ByteCountText(std::uint64_t bytes) {
    // Below 1024 the exact count is shown. Above it each unit divides by 1024: 1536 bytes gives
    // "1.5 KB".
    if (bytes < 1024)
        return fmt::format("{} bytes", bytes);
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    size_t unit = 0;
    // The loop stops at the last unit, so 5 × 1024⁵ bytes shows as "5120.0 TB" rather than running
    // past the table.
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    return fmt::format("{:.1f} {}", value, units[unit]);
}

namespace {

// A whole number as people write it: decimal digits after an optional sign. The parser's own
// conversion would also take "0x10" as 16 and "0b1" as 1.
bool ParseWhole(const std::string& text, std::int64_t& value) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes a leading '-' but not a '+', so the plus sign is skipped here.
    if (begin != end && *begin == '+')
        ++begin;
    // Base 10 refuses prefixes such as "0x". A value beyond int64 gives result_out_of_range, so it
    // is reported as not a whole number.
    const auto [stop, ec] = std::from_chars(begin, end, value, 10);
    // `begin != end` refuses "" and a lone "+". `stop == end` refuses trailing text such as "12x".
    return begin != end && ec == std::errc() && stop == end;
}

std::string WholeProblem(const std::string& text, std::int64_t min, std::int64_t max) {
    std::int64_t value = 0;
    if (!ParseWhole(text, value))
        return text + " is not a whole number";
    if (value < min || value > max)
        return fmt::format("{} lies outside {} to {}", text, min, max);
    return {};
}

std::string FloatProblem(const std::string& text, double min, double max) {
    double value = 0;
    if (!CLI::detail::lexical_cast(text, value))
        return text + " is not a number";
    // The cast accepts "nan" and "inf", which are refused here before the range test.
    if (!std::isfinite(value))
        return text + " is not a finite number";
    if (value < min || value > max)
        return fmt::format("{} lies outside {} to {}", text, min, max);
    return {};
}

std::string IntRangeName(std::int64_t min, std::int64_t max) {
    return fmt::format("INT in [{} - {}]", min, max);
}

std::string FloatRangeName(double min, double max) {
    return fmt::format("FLOAT in [{} - {}]", min, max);
}

CLI::Validator WholeValidator(std::int64_t min, std::int64_t max) {
    // By the CLI11 convention an empty returned string means the value is valid, and any other
    // string is the error shown.
    return CLI::Validator(
        [min, max](std::string& text) -> std::string { return WholeProblem(text, min, max); }, "");
}

}  // namespace

CLI::Option* IntRange(CLI::Option* option, std::int64_t min, std::int64_t max) {
    option->type_name(IntRangeName(min, max));
    return option->check(WholeValidator(min, max));
}

CLI::Option* Whole(CLI::Option* option) {
    option->type_name("INT");
    return option->check(WholeValidator(INT64_MIN, INT64_MAX));
}

CLI::Option* FloatRange(CLI::Option* option, double min, double max) {
    option->type_name(FloatRangeName(min, max));
    return option->check(CLI::Validator(
        [min, max](std::string& text) -> std::string { return FloatProblem(text, min, max); }, ""));
}

CLI::Option* LateRange(CLI::Option* option, bool whole,
                       std::function<std::optional<std::pair<double, double>>()> bounds) {
    // The type name is computed only when the help is built, so `bounds` is asked then and not
    // when the option is added.
    option->type_name_fn([whole, bounds] {
        const auto b = bounds();
        if (!b)
            return std::string(whole ? "INT" : "FLOAT");
        // The casts truncate toward zero: bounds of 0.5 and 10.9 show as "INT in [0 - 10]".
        return whole ? IntRangeName(static_cast<std::int64_t>(b->first),
                                    static_cast<std::int64_t>(b->second))
                     : FloatRangeName(b->first, b->second);
    });
    return option->check(CLI::Validator(
        [whole, bounds](std::string& text) -> std::string {
            const auto b = bounds();
            // With no bounds, ±HUGE_VAL lets any finite value through, and FloatProblem still
            // refuses infinities.
            const double min = b ? b->first : -HUGE_VAL;
            const double max = b ? b->second : HUGE_VAL;
            if (!whole)
                return FloatProblem(text, min, max);
            // Without bounds the whole-number check falls back to the full int64 range instead of
            // casting infinities.
            return b ? WholeProblem(text, static_cast<std::int64_t>(min),
                                    static_cast<std::int64_t>(max))
                     : WholeProblem(text, INT64_MIN, INT64_MAX);
        },
        ""));
}

CLI::Option* Choice(CLI::Option* option, std::vector<std::pair<std::string, int>> names) {
    std::string shown;
    for (const auto& [name, value] : names)
        shown += (shown.empty() ? "" : "|") + name;
    option->type_name(shown);
    // A transform rewrites the text before conversion: "slow" becomes "2", so the option's int
    // receives the value. Names match exactly, case included.
    return option->transform(CLI::Validator(
        [names = std::move(names), shown](std::string& text) -> std::string {
            for (const auto& [name, value] : names)
                if (text == name) {
                    text = std::to_string(value);
                    return {};
                }
            return text + " is not one of " + shown;
        },
        ""));
}

}  // namespace quillstream
