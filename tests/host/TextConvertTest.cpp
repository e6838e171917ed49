/*
 * Tests UTF-8 to wide conversion in both directions, rejection of malformed UTF-8, UTF-16 length,
 * and opening files by non-ASCII wide paths.
 */
#include <gtest/gtest.h>

#include "host/BinaryFile.h"
#include "host/TextConvert.h"
#include "tests/support/TestHost.h"

#include <filesystem>
#include <fstream>

TEST(TextConvert, Utf8RoundTripAndUtf16Length) {
    std::wstring w;
    ASSERT_TRUE(Utf8ToWide("a\xC3\xA9\xF0\x9F\x98\x80", w));  // a, e-acute, U+1F600
    EXPECT_EQ(Utf16Length(w), 4u);  // the non-BMP character takes two UTF-16 units
    EXPECT_EQ(WideToUtf8(w), "a\xC3\xA9\xF0\x9F\x98\x80");
    // The inputs are a truncated two-byte sequence, the never-valid byte 0xFF, an overlong
    // encoding of NUL and an encoded surrogate U+D800.
    for (const char* bad : {"\xC3", "\xFF", "\xC0\x80", "\xED\xA0\x80"})
        EXPECT_FALSE(Utf8ToWide(bad, w)) << bad;
}

TEST(BinaryFile, OpensNonAsciiWidePaths) {
    std::wstring path = qs_test::ScratchPath(L"caf\u00e9 \u6587.bin");
    std::ofstream(qs_test::FsPath(path), std::ios::binary) << "abc";
    auto file = BinaryFile::OpenRead(path);
    ASSERT_TRUE(file);
    // Size gives the file's length in bytes: the three bytes of "abc".
    EXPECT_EQ(file->Size(), 3);
    char buf[3];
    EXPECT_EQ(file->Read(buf, 3), 3u);
    EXPECT_FALSE(BinaryFile::OpenRead(qs_test::ScratchPath(L"missing.bin")));
}
