// The summary texts shown for a file while the user browses for one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cachefile/FileSummary.h"
#include "cachewriter/ByteBuilder.h"
#include "cachewriter/CacheWriter.h"
#include "cachewriter/WideFile.h"
#include "host/TextConvert.h"
#include "tests/support/TestHost.h"

using namespace cachewriter;

namespace {

// A cache with a HEAD chunk and no samples.
CacheDesc HeadOnly(std::uint16_t version, std::int32_t start, std::int32_t end, std::uint16_t fps) {
    CacheDesc c;
    c.version = version;
    c.startFrame = start;
    c.endFrame = end;
    c.fps = fps;
    return c;
}

FileSummaryTexts Summarise(const std::vector<unsigned char>& bytes,
                           const wchar_t* name = L"s.hmf") {
    std::wstring path = qs_test::ScratchPath(name);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void. A failed write is still reported, and the summary is read anyway.
    EXPECT_TRUE(WriteBytesToFile(path, bytes));
    return ReadFileSummary(path);
}

FileSummaryTexts Summarise(const CacheDesc& c) {
    return Summarise(BuildCacheBytes(c));
}

// Checks the texts that depend on a readable HEAD. The file opened, yet frames, size and version
// are all empty; callers check notes and the info texts themselves.
void ExpectNoHeadTexts(const FileSummaryTexts& s) {
    EXPECT_TRUE(s.opened);
    EXPECT_EQ(s.frames, L"");
    EXPECT_EQ(s.size, L"");
    EXPECT_EQ(s.version, L"");
}

}  // namespace

TEST(FileSummary, ShowsEveryTextOfAGoodFile) {
    CacheDesc c = HeadOnly(6, 0, 100, 30);
    // UTF-8 input with a two-byte accented letter, a CRLF pair and a four-byte character. All of
    // it should come back as wide text unchanged.
    c.info = {"Ann \xC3\x89vora", "Rev 3", "waveGrid", "Line one\r\nLine two \xF0\x9F\x98\x80"};
    FileSummaryTexts s = Summarise(c);
    EXPECT_TRUE(s.opened);
    EXPECT_EQ(s.frames, L"101 (30 fps)");
    // Under the rounding the size test traces, "0 KB" means the built file is below 512 bytes.
    EXPECT_EQ(s.size, L"0 KB");
    EXPECT_EQ(s.version, L"6");
    EXPECT_EQ(s.artist, L"Ann \u00c9vora");
    EXPECT_EQ(s.project, L"Rev 3");
    EXPECT_EQ(s.meshName, L"waveGrid");
    std::wstring notes;
    ASSERT_TRUE(Utf8ToWide("Line one\r\nLine two \xF0\x9F\x98\x80", notes));
    EXPECT_EQ(s.notes, notes);  // the non-BMP character survives intact
}

struct SizeCase {
    std::int64_t bytes;
    const wchar_t* text;
};

TEST(FileSummary, SizeTextRoundsToKilobytesThenMegabytesAndGigabytes) {
    // Kilobytes are (bytes + 512) / 1024, truncated: 523,775 + 512 = 524,287 gives 511 and 523,776
    // + 512 gives 512. 1,073,741,824 bytes is still shown as 1024.0 MB, so gigabytes start only
    // above that.
    const SizeCase cases[] = {
        {523'775, L"511 KB"},   {523'776, L"512 KB"},          {1'048'063, L"1023 KB"},
        {1'048'575, L"1.0 MB"},  // (bytes + 512) div 1024 is already 1024 KB
        {5'452'595, L"5.2 MB"}, {1'073'741'824, L"1024.0 MB"}, {1'610'612'736, L"1.5 GB"},
    };
    const std::vector<unsigned char> bytes = BuildCacheBytes(HeadOnly(6, 0, 10, 30));
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Each case rewrites the same scratch path and then resizes it. The file is removed at the
        // end of every pass, so no case sees an earlier size.
        std::wstring path = qs_test::ScratchPath(L"sized.hmf");
        ASSERT_TRUE(WriteBytesToFile(path, bytes));
        // Extending the file adds zero bytes after END_ (sparse where the file system allows).
        std::filesystem::resize_file(qs_test::FsPath(path), static_cast<std::uintmax_t>(c.bytes));
        FileSummaryTexts s = ReadFileSummary(path);
        EXPECT_EQ(s.size, c.text);
        std::filesystem::remove(qs_test::FsPath(path));
    }
}

struct FramesCase {
    const char* name;
    std::uint16_t version;
    std::int32_t start, end;
    std::uint16_t fps;
    const wchar_t* text;
};

TEST(FileSummary, FramesTextFollowsTheVersionRules) {
    // Version 6 counts end - start + 1, so 100 - 0 + 1 = 101. The signed extremes give 2146483646
    // + 2147483648 + 1 = 4294967295. Older versions use (end - start) / fps + 1: 300 / 30 + 1 =
    // 11, and 10 / 30 + 1 = 1. A reversed range 5 - 10 wraps to 4294967291, and / 30 + 1 =
    // 143165577. A zero rate leaves the text empty.
    const FramesCase cases[] = {
        {"v6 end inclusive", 6, 0, 100, 30, L"101 (30 fps)"},
        {"v6 from a later start", 6, 20, 29, 24, L"10 (24 fps)"},
        {"end never written", 6, 0, 2147483647, 25, L"Unknown (25 fps)"},
        {"end never written, v5", 5, 0, 2147483647, 25, L"Unknown (25 fps)"},
        {"fps shown as stored", 6, 0, 9, 5000, L"10 (5000 fps)"},
        {"v7 read as v6", 7, 0, 9, 30, L"10 (30 fps)"},
        {"v6 range wider than 32 bits signed", 6, -2147483647 - 1, 2147483646, 30,
         L"4294967295 (30 fps)"},
        // Older versions divide the frame difference by the rate.
        {"v5 difference over fps", 5, 0, 300, 30, L"11 (30 fps)"},
        {"v5 short range", 5, 0, 10, 30, L"1 (30 fps)"},
        {"v4 reversed range, unsigned difference", 4, 10, 5, 30, L"143165577 (30 fps)"},
        {"v5 without a frame rate", 5, 0, 10, 0, L""},
    };
    for (const FramesCase& c : cases) {
        SCOPED_TRACE(c.name);
        CacheDesc d = HeadOnly(c.version, c.start, c.end, c.fps);
        // The reader version is at most 6 here. The refused-versions test shows that version 7
        // with reader version 7 is not read at all.
        d.readerVersion = std::min<std::uint16_t>(c.version, 6);
        FileSummaryTexts s = Summarise(d);
        EXPECT_EQ(s.frames, c.text);
        EXPECT_EQ(s.version, std::to_wstring(c.version));
    }
}

TEST(FileSummary, NonCacheFilesShowInvalidFormatAndNothingElse) {
    std::vector<unsigned char> text(2000, 'x');
    std::vector<unsigned char> good = BuildCacheBytes(HeadOnly(6, 0, 10, 30));
    // 469 bytes of a good file, named as too short for the header. It must give Invalid Format and
    // not a partial summary.
    std::vector<unsigned char> shortHeader(good.begin(), good.begin() + 469);
    std::vector<unsigned char> badMagic = good;
    // Changing the single byte at offset 15 is enough for the file to be rejected.
    badMagic[15] = 'h';
    for (const auto* bytes : {&text, &shortHeader, &badMagic}) {
        FileSummaryTexts s = Summarise(*bytes);
        ExpectNoHeadTexts(s);
        EXPECT_EQ(s.notes, L"Invalid Format");
        // Non-cache files show no info texts either, only the note.
        EXPECT_EQ(s.artist + s.project + s.meshName, L"");
    }
}

TEST(FileSummary, RefusedVersionsAreNamed) {
    struct {
        std::uint16_t version, reader;
        const wchar_t* notes;
    } cases[] = {{3, 3, L"Unsupported File Version: 3"},
                 {7, 7, L"Unsupported File Version: 7"},
                 {0, 0, L"Unsupported File Version: 0"}};
    for (const auto& c : cases) {
        // The artist is set so the test can show that a refused version also hides the info block.
        CacheDesc d = HeadOnly(c.version, 0, 10, 30);
        d.readerVersion = c.reader;
        d.info.artist = "someone";
        FileSummaryTexts s = Summarise(d);
        ExpectNoHeadTexts(s);
        EXPECT_EQ(s.notes, c.notes);
        EXPECT_EQ(s.artist, L"");  // texts of a refused file are not shown
    }
}

TEST(FileSummary, FirstChunkMustBeAReadableHead) {
    hmf::FileHeader h = MakeFileHeader(6, 6);
    h.info = MakeInfoBlock({"artist", "", "", "notes"});
    hmf::HeadBody head;
    head.endFrame = 10;
    head.fps = 30;
    // Each file has a valid header with an info block but no usable first chunk. The truncation
    // keeps the header, 12 more bytes and 15 bytes of the HEAD body.
    std::vector<std::vector<unsigned char>> files = {
        ByteBuilder().Header(h).Take(),                                           // no chunk
        ByteBuilder().Header(h).FramChunk({}).HeadChunk(head).EndChunk().Take(),  // FRAM first
        ByteBuilder().Header(h).ChunkHeader(hmf::kTagHead, 65534).HeadBody(head).Take(),  // bad
                                                                                          // marker
        ByteBuilder()
            .Header(h)
            .HeadChunk(head)
            .Truncate(hmf::kHeaderSize + 12 + 15)
            .Take(),  // short body
    };
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        FileSummaryTexts s = Summarise(files[i]);
        ExpectNoHeadTexts(s);
        // Unlike a refused version or a bad format, these files still show the header's info
        // texts. Only the HEAD-derived texts go empty.
        EXPECT_EQ(s.artist, L"artist");
        EXPECT_EQ(s.notes, L"notes");
    }
    // An extension larger than the rest of the file leaves no HEAD to read either.
    h.extensionSize = 500;
    ExpectNoHeadTexts(Summarise(ByteBuilder().Header(h).HeadChunk(head).EndChunk().Take()));
}

TEST(FileSummary, HeadIsFoundAfterExtensionBytes) {
    CacheDesc c = HeadOnly(6, 0, 4, 30);
    // An odd count of 37 filler bytes. The HEAD must be looked for after the extension size the
    // header gives, not at a fixed offset; 4 - 0 + 1 gives 5 frames.
    c.extension.assign(37, 0xEE);
    EXPECT_EQ(Summarise(c).frames, L"5 (30 fps)");
}

TEST(FileSummary, TextsThatDoNotFitOrDoNotConvertAreEmpty) {
    std::string eightEmoji;
    for (int i = 0; i < 8; ++i)
        eightEmoji += "\xF0\x9F\x98\x80";
    std::wstring eightEmojiWide;
    ASSERT_TRUE(Utf8ToWide(eightEmoji, eightEmojiWide));
    struct {
        const char* name;
        InfoTexts info;
        std::wstring artist, meshName, notes;
    } cases[] = {
        {"31 and 319 units fit with the terminator",
         {std::string(31, 'a'), "", std::string(31, 'm'), std::string(319, 'n')},
         std::wstring(31, L'a'),
         std::wstring(31, L'm'),
         std::wstring(319, L'n')},
        {"full fields leave no room for it",
         {std::string(32, 'a'), "", std::string(40, 'm'), std::string(320, 'n')},
         L"",
         L"",
         L""},
        {"invalid UTF-8", {"ab\xFF", "", "\xC3", "ok"}, L"", L"", L"ok"},
        // Eight four-byte characters fill the field without a terminator: 16 UTF-16 units fit.
        {"non-BMP characters", {eightEmoji, "", "", ""}, eightEmojiWide, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Frames 0 to 1 give 1 - 0 + 1 = 2, the value every case checks to show the texts change
        // nothing else.
        CacheDesc d = HeadOnly(6, 0, 1, 30);
        d.info = c.info;
        FileSummaryTexts s = Summarise(d);
        EXPECT_EQ(s.artist, c.artist);
        EXPECT_EQ(s.meshName, c.meshName);
        EXPECT_EQ(s.notes, c.notes);
        EXPECT_EQ(s.frames, L"2 (30 fps)");  // the texts do not affect the rest
    }
}

TEST(FileSummary, FilesThatDoNotOpenLeaveEverythingEmpty) {
    // Both an empty path and a path to a file that does not exist must give opened false. Every
    // text stays empty, including notes, unlike files that open but are rejected.
    for (const std::wstring& path : {std::wstring(), qs_test::ScratchPath(L"missing.hmf")}) {
        FileSummaryTexts s = ReadFileSummary(path);
        EXPECT_FALSE(s.opened);
        EXPECT_EQ(s.frames + s.size + s.version + s.meshName + s.artist + s.project + s.notes, L"");
    }
}
