// The checked cursor over compiled resources.
#include "host/platform/ResourceReader.h"

bool ResourceReader::Word(std::uint16_t& value) {
    if (Remaining() < 2)
        return false;
    // Little-endian, low byte first: bytes 0x34 0x12 give 0x1234.
    value = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
}

bool ResourceReader::Dword(std::uint32_t& value) {
    if (Remaining() < 4)
        return false;
    value = 0;
    // Builds the value from the highest byte down, so bytes 01 02 03 04 give 0x04030201.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return true;
}

bool ResourceReader::Skip(std::size_t n) {
    // Comparing with Remaining() rather than computing pos_ + n means a huge n cannot wrap round.
    if (Remaining() < n)
        return false;
    pos_ += n;
    return true;
}

bool ResourceReader::Bytes(std::size_t n, std::span<const std::uint8_t>& out) {
    if (Remaining() < n)
        return false;
    out = bytes_.subspan(pos_, n);
    pos_ += n;
    return true;
}

bool ResourceReader::AlignToDword() {
    // Position 5 skips 3 to reach 8, and position 8 skips (4 - 0) % 4 = 0. It fails, without
    // moving, when fewer bytes than that remain.
    return Skip((4 - pos_ % 4) % 4);
}

bool ResourceReader::Text(std::wstring& out) {
    const std::size_t start = pos_;
    std::wstring text;
    for (std::uint16_t unit = 0;;) {
        if (!Word(unit)) {
            // An unended text rewinds to its first unit, so a failed read moves nothing.
            pos_ = start;
            return false;
        }
        if (unit == 0)
            break;
        text.push_back(static_cast<wchar_t>(unit));
        // Where wchar_t holds a whole character, a UTF-16 pair becomes one (a lone half
        // stays as it is).
        const std::size_t n = text.size();
        if (sizeof(wchar_t) == 4 && n >= 2 && text[n - 2] >= 0xD800 && text[n - 2] <= 0xDBFF &&
            unit >= 0xDC00 && unit <= 0xDFFF) {
            // For D83D DE00, high is 0x3D, and 0x10000 + (0x3D << 10) + 0x200 gives 0x1F600.
            const auto high = static_cast<std::uint32_t>(text[n - 2]) - 0xD800;
            text.pop_back();
            text.back() = static_cast<wchar_t>(0x10000 + (high << 10) + (unit - 0xDC00u));
        }
    }
    out = std::move(text);
    return true;
}

bool ResourceReader::Name(NameOrNumber& out) {
    const std::size_t start = pos_;
    std::uint16_t first = 0;
    if (!Word(first))
        return false;
    // The first word is already read, so a failure before this point leaves `out` as it was.
    out = {};
    if (first == 0xFFFFu) {
        out.isNumber = true;
        if (!Word(out.number)) {
            pos_ = start;
            return false;
        }
        return true;
    }
    if (first == 0)
        return true;
    // The first unit belongs to the text, so it is read again by Text, which rewinds here itself
    // if it fails.
    pos_ = start;
    return Text(out.name);
}
