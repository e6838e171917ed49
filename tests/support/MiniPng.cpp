/*
 * Reads the PNG files the project writes and checks them with arithmetic of its own. ReadPng walks
 * the chunks after the signature and verifies each CRC. It takes the size and channels from IHDR,
 * joins the IDAT data into one zlib stream, and stops at an IEND that must end the file. Inflate
 * then unpacks the stream's stored blocks and checks the Adler-32, and the unfiltered scanlines
 * are copied out. Each failure leaves a short reason in `error`.
 */
#include "MiniPng.h"

#include <cstdint>
#include <cstring>

namespace qs_test {
namespace {

// Four bytes at `at`, most significant first: 00 00 01 02 gives 258.
std::uint32_t BigEndian(const std::string& s, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

unsigned LittleEndian16(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// Bit by bit, as the format's definition gives it.
std::uint32_t BitwiseCrc(const std::string& s, std::size_t from, std::size_t n) {
    // The polynomial is the reflected one. `0u - (c & 1u)` is all ones only when the low bit is
    // set, so the polynomial is folded in just for odd values.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= static_cast<unsigned char>(s[from + i]);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Both sums are taken modulo 65521 and `a` starts at 1. An empty input gives 1, and the single
// byte 97 gives a = b = 98, that is 0x00620062.
std::uint32_t PlainAdler(const std::string& s) {
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : s) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

bool Fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
}

bool Inflate(const std::string& z, std::string& raw, std::string& error) {
    if (z.size() < 6)
        return Fail(error, "zlib stream too short");
    const auto cmf = static_cast<unsigned char>(z[0]);
    const auto flg = static_cast<unsigned char>(z[1]);
    // The method nibble must be 8 (deflate), and the two bytes read as one number must be a
    // multiple of 31 (0x78 0x01 is 30721 = 31 × 991). The preset dictionary flag must be clear.
    if ((cmf & 0x0F) != 8 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20))
        return Fail(error, "bad zlib header");
    std::size_t pos = 2;
    for (bool last = false; !last;) {
        if (z.size() - pos < 5)
            return Fail(error, "block header cut short");
        const auto head = static_cast<unsigned char>(z[pos]);
        // Only the final-block bit may be set: block type 00 (stored) and zero padding.
        if ((head >> 1) != 0)
            return Fail(error, "not a stored block");
        last = head & 1;
        const unsigned len = LittleEndian16(z, pos + 1);
        const unsigned nlen = LittleEndian16(z, pos + 3);
        // NLEN is the ones' complement of LEN, so LEN 5 needs NLEN 0xFFFA.
        if ((len ^ 0xFFFFu) != nlen)
            return Fail(error, "stored block length and its complement differ");
        pos += 5;
        if (z.size() - pos < len)
            return Fail(error, "stored block cut short");
        raw.append(z, pos, len);
        pos += len;
    }
    if (z.size() - pos != 4)
        return Fail(error, "not 4 bytes of Adler-32 after the last block");
    if (BigEndian(z, pos) != PlainAdler(raw))
        return Fail(error, "Adler-32 differs");
    return true;
}

}  // namespace

std::optional<png::Image> ReadPng(const std::string& bytes, std::string& error) {
    if (bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) {
        error = "no PNG signature";
        return std::nullopt;
    }
    png::Image image;
    std::string z;
    bool header = false, end = false;
    for (std::size_t pos = 8; !end;) {
        // A chunk is length, type, data and CRC: 12 bytes plus the length.
        if (bytes.size() - pos < 12) {
            error = "chunk cut short";
            return std::nullopt;
        }
        const std::uint32_t length = BigEndian(bytes, pos);
        const std::string type = bytes.substr(pos + 4, 4);
        if (bytes.size() - pos - 12 < length) {
            error = type + " longer than the file";
            return std::nullopt;
        }
        // The CRC covers the type and the data, not the length field.
        if (BitwiseCrc(bytes, pos + 4, length + 4) != BigEndian(bytes, pos + 8 + length)) {
            error = type + " CRC differs";
            return std::nullopt;
        }
        const std::string data = bytes.substr(pos + 8, length);
        pos += 12 + length;
        // IHDR must come first and only once, 13 bytes long. Any other order or chunk type reaches
        // the unexpected-chunk failure.
        if (type == "IHDR" && !header && length == 13) {
            header = true;
            image.width = BigEndian(data, 0);
            image.height = BigEndian(data, 4);
            image.alpha = data[9] == 6;
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[10] || data[11] ||
                data[12]) {
                error = "not 8-bit RGB or RGBA without interlacing";
                return std::nullopt;
            }
        } else if (type == "IDAT" && header) {
            z += data;
        } else if (type == "IEND" && header && length == 0) {
            end = pos == bytes.size();
            if (!end) {
                error = "bytes after IEND";
                return std::nullopt;
            }
        } else {
            error = "unexpected chunk " + type;
            return std::nullopt;
        }
    }
    std::string raw;
    if (!Inflate(z, raw, error))
        return std::nullopt;
    // Each scanline is one filter byte plus width × channels bytes, so a 2 × 2 RGB image needs 2 ×
    // 7 = 14 raw bytes.
    const std::size_t row = std::size_t{image.width} * (image.alpha ? 4 : 3);
    if (raw.size() != (row + 1) * image.height) {
        error = "scanlines do not match the header's size";
        return std::nullopt;
    }
    for (std::size_t y = 0; y < image.height; ++y) {
        if (raw[y * (row + 1)] != 0) {
            error = "a filtered scanline";
            return std::nullopt;
        }
        const auto* p = reinterpret_cast<const std::uint8_t*>(raw.data() + y * (row + 1) + 1);
        image.pixels.insert(image.pixels.end(), p, p + row);
    }
    return image;
}

// Compares each later pixel with the first, so an image with no pixels or one pixel counts as
// blank.
bool IsBlank(const png::Image& image) {
    const std::size_t n = image.alpha ? 4 : 3;
    for (std::size_t i = n; i + n <= image.pixels.size(); i += n)
        if (std::memcmp(&image.pixels[i], image.pixels.data(), n) != 0)
            return false;
    return true;
}

}  // namespace qs_test
