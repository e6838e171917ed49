// Reading files through BinaryFile as the cache reader does: positioned reads, short reads at
// the end, read-ahead advice that leaves reads alone, and a file that stays free to be
// rewritten while it is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "host/BinaryFile.h"
#include "host/OutputFile.h"
#include "tests/support/TestHost.h"

namespace {

// Bytes that differ at every offset within a 256-byte stretch, over more than one 64 KB
// allocation unit, so that a read from a wrong offset shows.
std::vector<unsigned char> Pattern(size_t n) {
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
    return bytes;
}

std::wstring WritePattern(const wchar_t* name, const std::vector<unsigned char>& bytes) {
    const std::wstring path = qs_test::ScratchPath(name);
    EXPECT_TRUE(WriteBinaryFile(path, bytes));
    return path;
}

TEST(BinaryFileRead, ReadsAtSeekedOffsetsAndStopsAtTheEnd) {
    const std::vector<unsigned char> bytes = Pattern(200000);
    auto file = BinaryFile::OpenRead(WritePattern(L"positioned.bin", bytes));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 200000);
    std::vector<unsigned char> got(1000);
    for (std::int64_t at : {0, 65535, 65536, 131071, 150000}) {
        ASSERT_TRUE(file->Seek(at));
        ASSERT_EQ(file->Read(got.data(), got.size()), got.size()) << at;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + at)) << at;
        EXPECT_EQ(file->Tell(), at + 1000);
    }
    ASSERT_TRUE(file->Seek(199500));
    EXPECT_EQ(file->Read(got.data(), got.size()), 500u);  // what is left
    EXPECT_EQ(file->Tell(), 200000);
    EXPECT_EQ(file->Read(got.data(), got.size()), 0u);
    ASSERT_TRUE(file->Seek(300000));  // past the end: allowed, and nothing to read there
    EXPECT_EQ(file->Read(got.data(), 1), 0u);
    EXPECT_FALSE(file->Seek(-1));
}

// Advice for ranges ahead, behind, unaligned, past the end or empty changes neither the
// position nor the bytes that the next read brings.
TEST(BinaryFileRead, ReadAheadAdviceLeavesReadsAlone) {
    const std::vector<unsigned char> bytes = Pattern(300000);
    auto file = BinaryFile::OpenRead(WritePattern(L"advice.bin", bytes));
    ASSERT_TRUE(file);
    std::vector<unsigned char> got(5000);
    ASSERT_TRUE(file->Seek(150000));
    ASSERT_EQ(file->Read(got.data(), got.size()), got.size());
    struct Range {
        std::int64_t offset;
        std::uint64_t length;
    };
    for (const Range r :
         {Range{155000, 70000}, Range{70001, 80000}, Range{0, 300000}, Range{299999, 1000000},
          Range{400000, 10}, Range{100, 0}, Range{-5, 10}, Range{1, UINT64_MAX}}) {
        file->WillNeed(r.offset, r.length);
        file->DontNeed(r.offset, r.length);
        EXPECT_EQ(file->Tell(), 155000) << r.offset;
    }
    ASSERT_EQ(file->Read(got.data(), got.size()), got.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + 155000));
}

// A cache being played may be written again by the program that made it: opening the file for
// reading, or asking to read ahead in it, must not keep it from being cut and rewritten.
TEST(BinaryFileRead, OpenFileCanBeRewrittenAfterReadAhead) {
    const std::wstring path = WritePattern(L"rewritten.bin", Pattern(200000));
    auto file = BinaryFile::OpenRead(path);
    ASSERT_TRUE(file);
    std::vector<unsigned char> got(100000);
    ASSERT_TRUE(file->Seek(100000));
    ASSERT_EQ(file->Read(got.data(), got.size()), got.size());
    file->WillNeed(0, 100000);  // behind the reads, as playback backward asks
    file->WillNeed(200000 - 1, 1);

    const std::vector<unsigned char> shorter = Pattern(1000);
    auto writer = BinaryOutFile::Create(path);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->Write(shorter.data(), shorter.size()));
    ASSERT_TRUE(writer->Close());
    EXPECT_EQ(file->Size(), 1000);
    ASSERT_TRUE(file->Seek(0));
    ASSERT_EQ(file->Read(got.data(), got.size()), 1000u);
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), got.begin()));
}

// What a read handle lets others do with its file (before, on Windows: no rename over it and
// no delete while a host played it), what the handle then reads, and whether its identity
// shows the change.
TEST(BinaryFileRead, OthersMayReplaceDeleteAndRewriteAnOpenFile) {
    const std::vector<unsigned char> first = Pattern(5000);
    std::vector<unsigned char> second = Pattern(5000);
    std::reverse(second.begin(), second.end());
    const struct {
        const char* what;
        std::function<bool(const std::wstring& path)> change;
        bool readsFirst;     // the handle still reads the file it opened
        bool identityMoves;  // the handle's identity shows the change
    } cases[] = {
        {"replaced by our writer (a rename over it)",
         [&](const std::wstring& path) {
             std::wstring error;
             return WriteOutputFile(path, second, error);
         },
         true, false},
        {"deleted",
         [](const std::wstring& path) {
             std::error_code ec;
             return std::filesystem::remove(qs_test::FsPath(path), ec) && !ec;
         },
         true, false},
        {"rewritten in place",
         [&](const std::wstring& path) { return WriteBinaryFile(path, second); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = WritePattern(L"shared.bin", first);
        auto file = BinaryFile::OpenRead(path);
        ASSERT_TRUE(file);
        FileIdentity before, after;
        ASSERT_TRUE(file->Identify(before));
        EXPECT_EQ(before.size, 5000);
        // A time the change cannot share with the file's first writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(c.change(path)) << "the open handle kept others from it";
        std::vector<unsigned char> got(5000);
        ASSERT_TRUE(file->Seek(0));
        ASSERT_EQ(file->Read(got.data(), got.size()), got.size());
        EXPECT_EQ(got, c.readsFirst ? first : second);
        ASSERT_TRUE(file->Identify(after));
        EXPECT_EQ(after != before, c.identityMoves);
        file.reset();
        std::error_code ec;
        std::filesystem::remove(qs_test::FsPath(path), ec);
    }
}

TEST(BinaryFileRead, MissingFileIsRefusedWithTheSystemsReason) {
    errno = 0;
    EXPECT_FALSE(BinaryFile::OpenRead(qs_test::ScratchPath(L"no such file.bin")));
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_FALSE(BinaryFile::OpenRead(qs_test::ScratchPath(L"no such folder/file.bin")));
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
