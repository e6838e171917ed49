// What depends on the platform's text and paths, checked on each platform the suite runs on:
// wchar_t is 16 bits (UTF-16) on Windows and 32 bits elsewhere; Windows paths have drive
// letters and backslashes; paths beyond ASCII and beyond the BMP must reach the system intact.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cachefile/ByteSource.h"
#include "cachefile/CacheHolder.h"
#include "cachefile/FileSummary.h"
#include "cachewriter/CacheWriter.h"
#include "host/FileResolution.h"
#include "host/TextConvert.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"

using namespace cachewriter;

namespace {

// U+1F600 in the platform's wide form: a surrogate pair where wchar_t is 16 bits.
const std::wstring kGrin = L"\U0001F600";
const char* const kGrinUtf8 = "\xF0\x9F\x98\x80";

// A folder name with a Latin letter, a CJK letter and a character beyond the BMP.
const std::wstring kWideFolder = L"Sc\u00e8ne \u6587 " + kGrin;

class PlatformPaths : public qs_test::HostTest {
protected:
    CacheHolder cache;
};

FileSummaryTexts SummaryOf(const InfoTexts& info) {
    CacheDesc c;
    c.endFrame = 9;
    c.info = info;
    const std::wstring path = qs_test::ScratchPath(L"info.hmf");
    EXPECT_TRUE(WriteCacheFile(c, path));
    return ReadFileSummary(path);
}

}  // namespace

TEST(PlatformText, NonBmpCharacterIsTwoUtf16UnitsWhateverTheWideCharacterSize) {
    EXPECT_EQ(kGrin.size(), sizeof(wchar_t) == 2 ? 2u : 1u);
    EXPECT_EQ(Utf16Length(kGrin), 2u);
    std::wstring wide;
    ASSERT_TRUE(Utf8ToWide(kGrinUtf8, wide));
    EXPECT_EQ(wide, kGrin);  // the system's conversion gives what the compiler gives
    EXPECT_EQ(WideToUtf8(kGrin), kGrinUtf8);
}

TEST(PlatformText, InformationTextsKeepNonBmpCharactersAndCountThemAsTwoUnits) {
    // A full notes field (no terminator in the file): 316 letters and one four-byte character
    // are 318 UTF-16 units, which fit the 320-unit buffer with the terminator.
    const std::string fullNotes = std::string(316, 'n') + kGrinUtf8;
    // Eight four-byte characters fill a 32-byte field: 16 units.
    std::string eight;
    std::wstring eightWide;
    for (int i = 0; i < 8; ++i) {
        eight += kGrinUtf8;
        eightWide += kGrin;
    }
    FileSummaryTexts s = SummaryOf({eight, std::string("Rev ") + kGrinUtf8, "mesh", fullNotes});
    EXPECT_EQ(s.artist, eightWide);
    EXPECT_EQ(Utf16Length(s.artist), 16u);
    EXPECT_EQ(s.project, L"Rev " + kGrin);
    EXPECT_EQ(s.notes, std::wstring(316, L'n') + kGrin);
    EXPECT_EQ(Utf16Length(s.notes), 318u);

    // The character's surrogate halves encoded one by one are not UTF-8 on either platform.
    s = SummaryOf({"\xED\xA0\xBD\xED\xB8\x80", "", "", ""});
    EXPECT_EQ(s.artist, L"");
    EXPECT_EQ(s.frames, L"10 (30 fps)");
}

TEST_F(PlatformPaths, MultiFileBasePathKeepsDriveLettersAndBackslashes) {
    CacheDesc desc = qs_test::TriangleCache(5);
    desc.multiFile = true;
    const std::vector<unsigned char> frame0 = BuildFrameFileBytes(desc, 0);
    struct Case {
        std::wstring first, fourth;
    } cases[] = {
        {L"D:\\Shots\\sh010\\wave0000.hmf", L"D:\\Shots\\sh010\\wave0003.hmf"},
        {L"C:/caches\\v1.2\\take.0000.hmf", L"C:/caches\\v1.2\\take.0003.hmf"},
        {L"C:\\" + kWideFolder + L"\\" + kGrin + L"0000.hmf",
         L"C:\\" + kWideFolder + L"\\" + kGrin + L"0003.hmf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.first));
        host().Reset();
        MemorySource bytes(frame0);
        ASSERT_NE(cache.LoadFile(&bytes, LoadRequest{c.first}, qs_test::HostReads()), 0);
        ASSERT_EQ(cache.EntryCount(), 5);
        EXPECT_EQ(cache.FramePath(0), c.first);
        EXPECT_EQ(cache.FramePath(3), c.fourth);
        // No such drive or folder here: the frame is missing, and named by its full path.
        EXPECT_FALSE(cache.GetEntry(3));
        EXPECT_EQ(host().ListenerText(),
                  L"Quillstream: Can't retrieve frame 3 (" + c.fourth + L")\n");
    }
}

TEST_F(PlatformPaths, FrameFilesAreReadThroughAbsoluteWidePaths) {
    const std::wstring dir = qs_test::ScratchPath(kWideFolder);
    std::filesystem::create_directories(qs_test::FsPath(dir));
#ifdef _WIN32
    // The scratch folder is absolute in Windows form, so every frame file is opened through a
    // drive-letter path with backslashes.
    ASSERT_TRUE(dir.size() > 3 && dir[1] == L':' && dir[2] == L'\\') << WideToUtf8(dir);
#endif
    const std::wstring base = dir + L"/" + kGrin;
    CacheDesc desc = qs_test::TriangleCache(4, 2);
    desc.multiFile = true;
    ASSERT_EQ(WriteFrameFiles(desc, base).size(), 4u);
    ASSERT_NE(qs_test::LoadPath(cache, FrameFilePath(base, 0)), 0);
    CacheEntry* e = cache.GetEntry(5);  // frame 2, step 1
    ASSERT_TRUE(e) << WideToUtf8(host().ListenerText());
    EXPECT_EQ(e->Verts()[0].x, qs_test::TriangleX(5));
    EXPECT_EQ(cache.FramePath(5), base + L"0002.hmf");
}

TEST_F(PlatformPaths, SingleFilesOpenFromNonAsciiPathsAndAreFoundWhenMoved) {
    const std::wstring dir = qs_test::ScratchPath(kWideFolder);
    std::filesystem::create_directories(qs_test::FsPath(dir));
    const std::wstring path = dir + L"/" + kGrin + L" \u00e9t\u00e9.hmf";
    ASSERT_TRUE(WriteCacheFile(qs_test::TriangleCache(3), path));

    FileSummaryTexts summary = ReadFileSummary(path);
    EXPECT_TRUE(summary.opened);
    EXPECT_EQ(summary.frames, L"3 (30 fps)");

    ASSERT_NE(qs_test::LoadPath(cache, path), 0);
    ASSERT_TRUE(cache.GetEntry(1));
    cache.CloseReadHandle();

    // Moved into an asset folder that is itself beyond ASCII: found there by its name.
    const std::wstring assets = qs_test::ScratchPath(L"\u8cc7\u7523 " + kGrin);
    std::filesystem::create_directories(qs_test::FsPath(assets));
    const std::wstring moved = assets + L"/" + kGrin + L" \u00e9t\u00e9.hmf";
    std::filesystem::rename(qs_test::FsPath(path), qs_test::FsPath(moved));
    host().SetAssetFolders({assets});
    CacheEntry* e = cache.GetEntry(2);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Verts()[0].x, qs_test::TriangleX(2));
    EXPECT_EQ(IFileResolutionManager::GetInstance()->GetFullFilePath(path, kAssetTypeOther), moved);
}
