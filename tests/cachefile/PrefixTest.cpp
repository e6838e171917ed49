// Every prefix of valid files, each in an allocation of exactly its own size, through the load
// and every on-demand read: AddressSanitizer sees any read past what a cut-off file holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "cachefile/ByteSource.h"
#include "cachefile/CacheHolder.h"
#include "cachefile/FileSummary.h"
#include "cachewriter/CacheWriter.h"
#include "cachewriter/WaveGenerator.h"
#include "cachewriter/WideFile.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"

using namespace cachewriter;

namespace {

using Prefixes = qs_test::HostTest;

CacheDesc SmallWave(int version, int steps) {
    WaveOptions o;
    o.grid = 2;
    o.frames = 3;
    o.steps = steps;
    o.version = version;
    return MakeWaveCache(o);
}

// Loads `n` bytes of `whole` from a buffer of exactly n bytes and reads every sample from it.
// Returns the number of samples that could be read.
int LoadAndReadPrefix(const std::vector<unsigned char>& whole, size_t n) {
    auto bytes = std::make_unique<unsigned char[]>(n);  // a fresh allocation of n bytes
    std::copy(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n), bytes.get());
    const std::span<const unsigned char> prefix(bytes.get(), n);

    MemorySource summary(prefix);
    SummariseCache(summary);
    CacheHolder cache;
    MemorySource file(prefix);
    if (!cache.LoadFile(&file, LoadRequest{L"prefix.hmf"}, qs_test::HostReads()))
        return 0;
    cache.SetFileOpener([prefix](const std::wstring&) -> std::unique_ptr<ByteSource> {
        return std::make_unique<MemorySource>(prefix);
    });
    int read = 0;
    for (int i = 0; i < cache.EntryCount(); ++i) {
        if (CacheEntry* e = cache.GetEntry(i)) {
            read += e->valid;
            cache.ReleaseEntry(*e);
        }
    }
    return read;
}

TEST_F(Prefixes, EveryPrefixOfASingleFileLoadsOrFailsCleanly) {
    for (int version : {4, 5, 6}) {
        for (int steps : {1, 2}) {
            const std::vector<unsigned char> whole = BuildCacheBytes(SmallWave(version, steps));
            for (size_t n = 0; n < whole.size(); ++n) {
                LoadAndReadPrefix(whole, n);
                host().ClearOutputs();
            }
            EXPECT_EQ(LoadAndReadPrefix(whole, whole.size()), 3 * steps) << "version " << version;
        }
    }
}

TEST_F(Prefixes, EveryPrefixOfAFrameFileFailsOnlyItsFrame) {
    CacheDesc desc = SmallWave(6, 2);
    desc.multiFile = true;
    const std::wstring base = qs_test::ScratchPath(L"set");
    std::vector<std::wstring> files = WriteFrameFiles(desc, base);
    ASSERT_EQ(files.size(), 3u);
    CacheHolder cache;
    ASSERT_NE(qs_test::LoadPath(cache, files[0]), 0);

    const std::vector<unsigned char> whole = BuildFrameFileBytes(desc, 1);
    for (size_t n = 0; n <= whole.size(); ++n) {
        ASSERT_TRUE(WriteBytesToFile(files[1], std::span(whole.data(), n)));
        for (int i : {2, 3}) {
            CacheEntry* e = cache.GetEntry(i);
            if (n == whole.size()) {
                EXPECT_TRUE(e) << i;
            }
            if (e)
                cache.ReleaseEntry(*e);
        }
        EXPECT_TRUE(cache.GetEntry(4)) << n;  // the next frame's file is whole
        host().ClearOutputs();
    }
    for (int i = 0; i < cache.EntryCount(); ++i)
        cache.ReleaseEntry(cache.EntryAt(i));
    EXPECT_EQ(cache.LoadedMemory(), 0u);
}

}  // namespace
