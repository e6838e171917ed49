// A strict little PNG reader for the tests of written pictures: 8-bit RGB or RGBA, no
// interlacing, unfiltered scanlines in stored deflate blocks (what the project writes). Every
// chunk's CRC, the zlib header, each block's length check and the Adler-32 are verified with
// its own bitwise arithmetic, not the writer's; anything else fails the read.
#pragma once

#include <optional>
#include <string>

#include "host/PngImage.h"

namespace qs_test {

// The image; nothing with `error` set when the bytes are not such a PNG.
std::optional<png::Image> ReadPng(const std::string& bytes, std::string& error);

// Every pixel the same colour: nothing was drawn.
bool IsBlank(const png::Image& image);

}  // namespace qs_test
