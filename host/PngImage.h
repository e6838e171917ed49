// A picture's pixels written as a PNG file: 8-bit RGB or RGBA, no interlacing, every scanline
// unfiltered, the image data a zlib stream of stored (uncompressed) deflate blocks. Any PNG
// reader opens it; nothing here depends on a platform or a compression library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace png {

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool alpha = false;  // 4 bytes a pixel (R, G, B, A) instead of 3 (R, G, B)
    // Rows top to bottom, each `width` pixels left to right, no padding.
    std::vector<std::uint8_t> pixels;
};

// The bytes of the PNG file; empty when the image has no pixels, more than PNG allows in a
// dimension (2^31 - 1), or a pixel buffer that is not width x height pixels.
std::string Encode(const Image& image);

// The checksums the format uses, over `size` bytes, continuing from `start` (the value for
// no bytes is the default).
std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t start = 0);
std::uint32_t Adler32(const void* data, std::size_t size, std::uint32_t start = 1);

}  // namespace png
