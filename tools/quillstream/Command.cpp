// What the commands share: error lines, the system's reasons, and number and choice options.
#include "Command.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "host/BinaryFile.h"
#include "host/TextConvert.h"
#include "interchange/InputKind.h"

namespace quillstream {

std::wstring WidePath(const std::string& utf8) {
    std::wstring wide;
    // A prefix of the bytes would name another file.
    if (!Utf8ToWide(utf8, wide))
        throw std::invalid_argument("a path is not UTF-8 text");
    return wide;
}

std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void PrintError(const std::string& who, const std::string& message) {
    std::string line = who + ": " + message;
    // One line, whatever the message holds: scripts read errors line by line.
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::cerr << line << std::endl;
}

std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

std::string CannotOpenText(const std::string& path) {
    const std::string what = path + " could not be opened for reading: ";
    if (const std::string why = interchange::NotAFileReason(path); !why.empty())
        return what + why;
    errno = 0;
    const bool opensNow = BinaryFile::OpenRead(WidePath(path)) != nullptr;
    const int error = errno;
    if (opensNow || error == 0)
        return path + " could not be opened for reading";
    return what + SystemReason(error);
}

std::string ByteCountText(std::uint64_t bytes) {
    if (bytes < 1024)
        return fmt::format("{} bytes", bytes);
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    return fmt::format("{:.1f} {}", value, units[unit]);
}

CLI::Option* IntRange(CLI::Option* option, std::int64_t min, std::int64_t max) {
    option->type_name(fmt::format("INT in [{} - {}]", min, max));
    return option->check(CLI::Validator(
        [min, max](std::string& text) -> std::string {
            std::int64_t value = 0;
            if (!CLI::detail::lexical_cast(text, value))
                return text + " is not a whole number";
            if (value < min || value > max)
                return fmt::format("{} lies outside {} to {}", text, min, max);
            return {};
        },
        ""));
}

CLI::Option* FloatRange(CLI::Option* option, double min, double max) {
    option->type_name(fmt::format("FLOAT in [{} - {}]", min, max));
    return option->check(CLI::Validator(
        [min, max](std::string& text) -> std::string {
            double value = 0;
            if (!CLI::detail::lexical_cast(text, value))
                return text + " is not a number";
            if (!std::isfinite(value))
                return text + " is not a finite number";
            if (value < min || value > max)
                return fmt::format("{} lies outside {} to {}", text, min, max);
            return {};
        },
        ""));
}

CLI::Option* Choice(CLI::Option* option, std::vector<std::pair<std::string, int>> names) {
    std::string shown;
    for (const auto& [name, value] : names)
        shown += (shown.empty() ? "" : "|") + name;
    option->type_name(shown);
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
