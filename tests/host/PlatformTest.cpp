// The operating-system services behind host/Platform.h, on the platform the suite runs on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#ifdef __linux__
#include <unistd.h>
#endif

#include "host/LargeBlock.h"
#include "host/platform/LargePages.h"
#include "host/Platform.h"
#include "host/TextConvert.h"
#include "tests/support/TestHost.h"

namespace {

using PlatformTest = qs_test::HostTest;

TEST_F(PlatformTest, NamedMutexExistsOnceCreated) {
    const std::wstring name = L"QuillstreamPlatformTest";
    EXPECT_FALSE(platform::NamedMutexExists(name + L"-never-created"));
    ASSERT_TRUE(platform::CreateNamedMutex(name));
    EXPECT_TRUE(platform::NamedMutexExists(name));
    EXPECT_TRUE(platform::CreateNamedMutex(name));  // a second creation opens the same mutex
}

TEST_F(PlatformTest, PerformanceCounterMeasuresInSecondsThroughItsFrequency) {
    const std::int64_t frequency = platform::PerformanceFrequency();
    ASSERT_GT(frequency, 0);
    const std::int64_t start = platform::PerformanceCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::int64_t end = platform::PerformanceCounter();
    // Generous bounds: only a counter and frequency in different units can miss them.
    const double seconds = static_cast<double>(end - start) / static_cast<double>(frequency);
    EXPECT_GE(seconds, 0.04);
    EXPECT_LT(seconds, 30.0);
}

TEST_F(PlatformTest, SystemInformation) {
    platform::OSVersion version;
    ASSERT_TRUE(platform::QueryOSVersion(version));
    EXPECT_GT(version.major, 0u);
#ifdef _WIN32
    // The support text names the NT family's releases; Wine reports itself as one of them.
    EXPECT_EQ(version.platformId, platform::kPlatformWin32NT);
#else
    // Linux must not be reported as a Windows release.
    EXPECT_NE(version.platformId, platform::kPlatformWin32NT);
#endif
    EXPECT_GE(platform::ProcessorCount(), 1);
    if (unsigned hw = std::thread::hardware_concurrency()) {
        EXPECT_EQ(platform::ProcessorCount(), static_cast<int>(hw));
    }
}

TEST_F(PlatformTest, ShellOpenIsRecordedNotRun) {
    ShellOpen(L"C:\\Help\\Quillstream User Manual.pdf");
    ShellOpen(L"mailto:support@example.com?SUBJECT=Quillstream%20Support%20Request");
    ASSERT_EQ(host().ShellOpens().size(), 2u);
    EXPECT_EQ(host().ShellOpens()[0], L"C:\\Help\\Quillstream User Manual.pdf");
    host().Reset();
    EXPECT_TRUE(host().ShellOpens().empty());
}

TEST_F(PlatformTest, ModuleLoadsFromNonAsciiPathAndExportsOnlyMarkedFunctions) {
    // A copy under a non-ASCII name: the wide path must reach the loader intact.
    const std::wstring copy = qs_test::ScratchPath(L"m\u00f6dule \u6587" QS_TEST_MODULE_SUFFIX);
    std::filesystem::copy_file(QS_TEST_MODULE_PATH, qs_test::FsPath(copy));

    platform::ModuleHandle module = platform::OpenModule(copy);
    ASSERT_TRUE(module) << WideToUtf8(platform::ModuleError());
    auto answer = reinterpret_cast<int (*)()>(platform::ModuleSymbol(module, "QsTestModuleAnswer"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer(), 42);
    EXPECT_FALSE(platform::ModuleSymbol(module, "_Z18QsTestModuleHiddenv"));
    EXPECT_FALSE(platform::ModuleSymbol(module, "QsTestModuleHidden"));

    // The load entry ran once for the load, with the module's instance handle.
    auto attachCalls =
        reinterpret_cast<int (*)()>(platform::ModuleSymbol(module, "QsTestModuleAttachCalls"));
    auto instance =
        reinterpret_cast<void* (*)()>(platform::ModuleSymbol(module, "QsTestModuleInstance"));
    ASSERT_TRUE(attachCalls && instance);
    EXPECT_EQ(attachCalls(), 1);
    EXPECT_TRUE(instance());
#ifdef _WIN32
    // Only Windows hands out the instance handle itself as the module's handle.
    EXPECT_EQ(instance(), module);
#endif
    platform::CloseModule(module);

    EXPECT_FALSE(platform::OpenModule(qs_test::ScratchPath(L"missing" QS_TEST_MODULE_SUFFIX)));
    EXPECT_FALSE(platform::ModuleError().empty());
}

// How far a block is rounded up to whole large pages: a mesh's array from half a page on (the
// rounding never adds more than the array), a sample's block only where the rounding adds at
// most a sixteenth of it (a cache of many samples stays near its size). Either way the block
// is usable to the end of its stated length and gives all of it back.
TEST_F(PlatformTest, BlocksAreRoundedToWholeLargePagesWithinTheirBounds) {
    const size_t page = platform::LargePageSize();
    if (page == 0)
        GTEST_SKIP() << "the system offers no large pages";
    struct Case {
        size_t asked, array, sample;
    };
    const Case cases[] = {
        {page / 2 - 1, page / 2 - 1, page / 2 - 1},  // the heap's
        {page / 2, page, page / 2},
        {page + 1, 2 * page, page + 1},
        {3 * page, 3 * page, 3 * page},
        {15 * page + 1, 16 * page, 15 * page + 1},  // a sixteenth is less than the page's rest
        {16 * page + 1, 17 * page, 17 * page},
    };
    const std::uint64_t before = LargeBlockBytesInUse();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        LargeBlock array = AllocateWholePages(c.asked);
        LargeBlock sample = AllocateLargeBlock(c.asked);
        ASSERT_TRUE(array && sample);
        EXPECT_EQ(array.get_deleter().bytes, c.array);
        EXPECT_EQ(sample.get_deleter().bytes, c.sample);
        array[c.array - 1] = 1;
        sample[c.sample - 1] = 1;
        EXPECT_EQ(array[c.array - 2], 0);
    }
    EXPECT_EQ(LargeBlockBytesInUse(), before);
}

#ifdef __linux__
// The process's mapped address space in bytes.
std::uint64_t MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// A large block of any length is usable to its last byte and gives back all it mapped: a tail
// left behind per block would add up over a long playback until the system refuses mappings.
TEST_F(PlatformTest, LargeBlocksGiveBackEveryMappedByte) {
    for (size_t bytes : {size_t{2} << 20, (size_t{2} << 20) + 12345, size_t{5000001}}) {
        SCOPED_TRACE(bytes);
        {
            LargeBlock warm = AllocateLargeBlock(bytes);  // the heap's own first growth aside
        }
        const std::uint64_t before = MappedBytes();
        for (int i = 0; i < 16; ++i) {
            LargeBlock block = AllocateLargeBlock(bytes);
            ASSERT_TRUE(block);
            block[bytes - 1] = 1;
        }
        EXPECT_LT(MappedBytes(), before + (size_t{2} << 20));
    }
}
#endif

}  // namespace
