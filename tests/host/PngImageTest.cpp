// The PNG writer: the format's checksums, images read back whole by a reader of the tests' own
// and by Python's zlib (an inflater and CRC that share nothing with ours), and the images it
// refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/PngImage.h"
#include "tests/support/MiniPng.h"
#include "tests/support/TestHost.h"

namespace {

// Pixels are packed with no row padding, 3 or 4 bytes each. The term i / 251 keeps the pattern
// from repeating every 256 bytes: i = 1 gives 7, and i = 251 gives (1757 + 1) & 0xFF = 222.
png::Image Gradient(std::uint32_t width, std::uint32_t height, bool alpha) {
    png::Image image{width, height, alpha, {}};
    // Widening width to size_t before the multiplication keeps width * height from overflowing 32
    // bits.
    const std::size_t n = std::size_t{width} * height * (alpha ? 4 : 3);
    image.pixels.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        image.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    return image;
}

// What a shell command printed, and whether it exited 0.
bool CommandOutput(const std::string& command, std::string& out) {
#ifdef _WIN32
    (void)command;
    (void)out;
    // On Windows no command is run, and the result reads as a failed command.
    return false;
#else
    // Only the command's standard output is captured, not its standard error.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char buffer[256];
    // fgets takes at most 255 characters a call, so a longer line comes in pieces that are
    // appended back together.
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    // pclose gives the command's exit status, which is zero only when it ended normally with 0.
    return pclose(pipe) == 0;
#endif
}

TEST(PngImage, ChecksumsMatchTheirPublishedValues) {
    // This is the standard check value of CRC-32 over "123456789".
    EXPECT_EQ(png::Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(png::Crc32("", 0), 0u);
    // The third argument carries on from an earlier CRC, so a CRC built up in parts must equal the
    // CRC of the whole.
    EXPECT_EQ(png::Crc32("6789", 4, png::Crc32("12345", 5)), 0xCBF43926u);
    EXPECT_EQ(png::Adler32("Wikipedia", 9), 0x11E60398u);
    // Adler-32 starts from a = 1 and b = 0, so empty input gives 1.
    EXPECT_EQ(png::Adler32("", 0), 1u);
    // Sums reduced in runs stay exact past the first run: every byte 0xFF, reduced each byte.
    const std::string ones(100000, '\xFF');
    // The reference value reduces after every byte, so it can never overflow; an implementation
    // that defers its reductions fails here if it lets a run overflow.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : ones) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // The sum b goes in the high 16 bits and a in the low 16.
    EXPECT_EQ(png::Adler32(ones.data(), ones.size()), (b << 16) | a);
}

// Sizes that take one stored block, several (65535 bytes a block), and several IDAT chunks.
TEST(PngImage, ImagesReadBackAsWritten) {
    // A 200x120 RGB image is 120 rows of 1 + 600 bytes, which is 72120 bytes, more than one
    // 65535-byte stored block. A 700x600 RGBA image is 600 rows of 2801 bytes.
    const struct {
        std::uint32_t width, height;
        bool alpha;
    } cases[] = {{1, 1, false}, {3, 2, true}, {200, 120, false}, {700, 600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.alpha ? " RGBA" : ""));
        const png::Image image = Gradient(c.width, c.height, c.alpha);
        std::string error;
        const std::optional<png::Image> back = qs_test::ReadPng(png::Encode(image), error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->width, c.width);
        EXPECT_EQ(back->height, c.height);
        EXPECT_EQ(back->alpha, c.alpha);
        // The whole pixel vector is compared, so any error in the row stride or the filter bytes
        // fails the case.
        EXPECT_TRUE(back->pixels == image.pixels);
    }
}

TEST(PngImage, RefusesAnImageItCannotWrite) {
    const struct {
        const char* what;
        png::Image image;
    } cases[] = {
        {"no width", {0, 4, false, {}}},
        {"no height", {4, 0, false, {}}},
        {"wider than PNG allows", {0x80000000u, 1, false, std::vector<std::uint8_t>(3)}},
        {"a pixel short", {2, 2, false, std::vector<std::uint8_t>(9)}},
        {"a byte over", {2, 2, true, std::vector<std::uint8_t>(17)}},
    };
    // Each bad image must give an empty string, not a partial file. A 2x2 RGB image needs 12
    // bytes, and a 2x2 RGBA image needs 16.
    for (const auto& c : cases)
        EXPECT_EQ(png::Encode(c.image), "") << c.what;
}

TEST(PngImage, BlankMeansOneColourEverywhere) {
    // Every byte of the four RGB pixels is 0xC0. Changing the last byte alone is enough to break
    // blankness.
    png::Image image{2, 2, false, std::vector<std::uint8_t>(12, 0xC0)};
    EXPECT_TRUE(qs_test::IsBlank(image));
    image.pixels[11] = 0;
    EXPECT_FALSE(qs_test::IsBlank(image));
}

// Another decoder altogether: Python's zlib checks each chunk's CRC and inflates the data.
TEST(PngImage, PythonsZlibReadsTheScanlines) {
    const char* python = "/usr/bin/python3";
#ifdef _WIN32
    // GTEST_SKIP returns from the test body, so nothing below runs on Windows.
    GTEST_SKIP() << "Debian's python3 reads the pictures of the Linux build";
#endif
    if (!std::filesystem::exists(python))
        GTEST_SKIP() << "Debian's python3 is not installed";
    // Each of the 90 rows is 1 + 900 = 901 bytes, 81090 bytes in all, which needs a second stored
    // block.
    const png::Image image = Gradient(300, 90, false);  // two stored blocks
    const std::filesystem::path file = qs_test::FsPath(qs_test::ScratchPath(L"gradient.png"));
    const std::filesystem::path raw = qs_test::FsPath(qs_test::ScratchPath(L"gradient.raw"));
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Python reads it.
    std::ofstream(file, std::ios::binary) << png::Encode(image);
    // The script checks the signature and walks every chunk. It verifies each chunk's CRC over its
    // type and data, prints the IHDR fields and the list of chunk types, and writes the
    // concatenated IDAT data inflated.
    const std::string script =
        "import sys, struct, zlib\n"
        "b = open(sys.argv[1], 'rb').read()\n"
        "assert b[:8] == b'\\x89PNG\\r\\n\\x1a\\n'\n"
        "p, idat, kinds = 8, b'', []\n"
        "while p < len(b):\n"
        "    n, = struct.unpack('>I', b[p:p + 4]); t = b[p + 4:p + 8]\n"
        "    assert zlib.crc32(b[p + 4:p + 8 + n]) == struct.unpack('>I', b[p + 8 + n:p + 12 + "
        "n])[0]\n"
        "    if t == b'IHDR': print(*struct.unpack('>IIBBBBB', b[p + 8:p + 21]))\n"
        "    if t == b'IDAT': idat += b[p + 8:p + 8 + n]\n"
        "    kinds.append(t.decode()); p += 12 + n\n"
        "print(' '.join(kinds))\n"
        "open(sys.argv[2], 'wb').write(zlib.decompress(idat))\n";
    const std::filesystem::path scriptFile = qs_test::FsPath(qs_test::ScratchPath(L"read.py"));
    std::ofstream(scriptFile) << script;
    const std::string command =
        std::string(python) + " " + scriptFile.string() + " " + file.string() + " " + raw.string();
    std::string out;
    ASSERT_TRUE(CommandOutput(command, out)) << out;
    // The IHDR fields are 300 wide, 90 high, bit depth 8, colour type 2 for RGB, then compression,
    // filter and interlace all 0. Exactly one IDAT chunk is expected.
    EXPECT_EQ(out, "300 90 8 2 0 0 0\nIHDR IDAT IEND\n");

    std::ifstream in(raw, std::ios::binary);
    const std::string scanlines((std::istreambuf_iterator<char>(in)), {});
    // Each scanline is one filter-type byte followed by 300 * 3 pixel bytes.
    ASSERT_EQ(scanlines.size(), 90u * (1 + 300 * 3));
    for (std::size_t y = 0; y < 90; ++y) {
        // Filter type 0 means the row's bytes must equal the source pixels verbatim.
        ASSERT_EQ(scanlines[y * 901], '\0') << "row " << y << " is filtered";
        ASSERT_EQ(scanlines.compare(y * 901 + 1, 900,
                                    reinterpret_cast<const char*>(&image.pixels[y * 900]), 900),
                  0)
            << "row " << y;
    }
}

}  // namespace
