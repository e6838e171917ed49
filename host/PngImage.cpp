// The PNG writer: signature, IHDR, the image data as IDAT chunks, IEND; each chunk with its
// CRC-32. The data is a zlib stream (deflate without compression, ended by the Adler-32 of the
// scanlines) so that the writer needs no compression library and its output is exact.
#include "PngImage.h"

#include <algorithm>
#include <array>

namespace png {
namespace {

constexpr std::uint32_t kMaxDimension = 0x7FFFFFFFu;
// A stored deflate block holds at most 65535 bytes.
constexpr std::size_t kMaxStoredBlock = 0xFFFF;
// The image data is split into IDAT chunks of this size (any split is valid; a chunk's length
// must stay below 2^31).
constexpr std::size_t kMaxIdatChunk = std::size_t{1} << 20;

const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void PutBigEndian(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

void PutChunk(std::string& out, const char type[4], const char* data, std::size_t size) {
    PutBigEndian(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(data, size);
    PutBigEndian(out, Crc32(out.data() + start, size + 4));
}

// The scanlines as the format wants them: each row after a filter byte of 0 (none).
std::string Scanlines(const Image& image, std::size_t rowBytes) {
    std::string raw;
    raw.reserve((rowBytes + 1) * image.height);
    const auto* row = reinterpret_cast<const char*>(image.pixels.data());
    for (std::uint32_t y = 0; y < image.height; ++y, row += rowBytes) {
        raw += '\0';
        raw.append(row, rowBytes);
    }
    return raw;
}

// A zlib stream of `raw` in stored deflate blocks.
std::string ZlibStored(const std::string& raw) {
    std::string z;
    z.reserve(raw.size() + raw.size() / kMaxStoredBlock * 5 + 16);
    z += '\x78';  // deflate, 32 KiB window
    z += '\x01';  // no dictionary, fastest level; 0x7801 is a multiple of 31
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min(kMaxStoredBlock, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z += static_cast<char>(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    PutBigEndian(z, Adler32(raw.data(), raw.size()));
    return z;
}

}  // namespace

std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t start) {
    const auto& table = CrcTable();
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint32_t c = ~start;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

std::uint32_t Adler32(const void* data, std::size_t size, std::uint32_t start) {
    constexpr std::uint32_t kBase = 65521;
    // The most bytes before the sums could pass 2^32 (zlib's NMAX).
    constexpr std::size_t kRun = 5552;
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint32_t a = start & 0xFFFF;
    std::uint32_t b = start >> 16;
    while (size > 0) {
        const std::size_t n = std::min(size, kRun);
        for (std::size_t i = 0; i < n; ++i) {
            a += p[i];
            b += a;
        }
        a %= kBase;
        b %= kBase;
        p += n;
        size -= n;
    }
    return (b << 16) | a;
}

std::string Encode(const Image& image) {
    if (image.width == 0 || image.height == 0 || image.width > kMaxDimension ||
        image.height > kMaxDimension)
        return {};
    const std::uint64_t channels = image.alpha ? 4 : 3;
    const std::uint64_t rowBytes = image.width * channels;
    // Compared before anything is multiplied into a size_t or allocated.
    if (image.pixels.size() / rowBytes != image.height || image.pixels.size() % rowBytes != 0)
        return {};

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBigEndian(header, image.width);
    PutBigEndian(header, image.height);
    header += '\x08';                         // bit depth
    header += image.alpha ? '\x06' : '\x02';  // colour type: RGBA or RGB
    header += std::string(3, '\0');           // deflate, adaptive filtering, no interlace
    PutChunk(out, "IHDR", header.data(), header.size());

    const std::string z = ZlibStored(Scanlines(image, static_cast<std::size_t>(rowBytes)));
    for (std::size_t pos = 0; pos < z.size(); pos += kMaxIdatChunk)
        PutChunk(out, "IDAT", z.data() + pos, std::min(kMaxIdatChunk, z.size() - pos));
    PutChunk(out, "IEND", "", 0);
    return out;
}

}  // namespace png
