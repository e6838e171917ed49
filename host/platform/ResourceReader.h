// The one checked read under the readers of compiled resources (the resource file, the dialog
// templates in it): a cursor over borrowed bytes that compares the bytes remaining with the
// bytes wanted before it reads, decodes little-endian fields one by one, and never moves past
// the end. Every read that fails leaves the cursor where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class ResourceReader {
public:
    explicit ResourceReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return bytes_.size() - pos_; }

    bool Word(std::uint16_t& value);
    bool Dword(std::uint32_t& value);
    bool Skip(std::size_t n);
    // The next `n` bytes, borrowed.
    bool Bytes(std::size_t n, std::span<const std::uint8_t>& out);
    // Moves to the next multiple of four from the start of the bytes.
    bool AlignToDword();
    // A zero-ended UTF-16 text (the zero read, not kept).
    bool Text(std::wstring& out);

    // A name or a number, as resources name types, ids and control classes: a first unit of
    // 0xFFFF is followed by the number; any other starts a zero-ended text (0 alone: none).
    struct NameOrNumber {
        bool isNumber = false;
        std::uint16_t number = 0;
        std::wstring name;
    };
    bool Name(NameOrNumber& out);

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};
