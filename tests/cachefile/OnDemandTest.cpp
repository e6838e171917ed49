// Reading samples on demand: single files, moved and changed files, multi-file frame files,
// release, and the release of samples during a render.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cachefile/BlockAllocation.h"
#include "cachefile/ByteSource.h"
#include "cachefile/CacheHolder.h"
#include "cachewriter/CacheWriter.h"
#include "cachewriter/WideFile.h"
#include "host/Notify.h"
#include "host/OutputFile.h"
#include "host/TextConvert.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"

using namespace cachewriter;
using qs_test::TriangleCache;
using qs_test::TriangleX;

namespace {

std::filesystem::path Fs(const std::wstring& path) {
    return qs_test::FsPath(path);
}

// A file rewritten within the system's clock tick of its last writing keeps its time: tests
// that need the rewrite seen move the time on.
void TouchLater(const std::wstring& path) {
    const auto when = std::filesystem::last_write_time(Fs(path));
    std::filesystem::last_write_time(Fs(path), when + std::chrono::seconds(2));
}

std::wstring ChangedLine(const std::wstring& path) {
    return L"Quillstream: " + path + L" has changed since it was loaded; Reload reads it again.\n";
}

class OnDemand : public qs_test::HostTest {
protected:
    // Loads a single-file cache of `frames` triangles from a scratch file.
    void LoadSingle(int frames, int steps = 1) {
        path = qs_test::ScratchPath(L"single.hmf");
        desc = TriangleCache(frames, steps);
        ASSERT_TRUE(WriteCacheFile(desc, path));
        ASSERT_NE(qs_test::LoadPath(cache, path), 0);
    }
    // Writes the frame files of a multi-file set and loads it through frame 0's file.
    void LoadMulti(int frames, int steps = 1) {
        desc = TriangleCache(frames, steps);
        desc.multiFile = true;
        base = qs_test::ScratchPath(L"set");
        ASSERT_EQ(static_cast<int>(WriteFrameFiles(desc, base).size()), frames);
        path = FrameFilePath(base, 0);
        ASSERT_NE(qs_test::LoadPath(cache, path), 0);
    }
    std::uint64_t HeldBytes() {
        std::uint64_t sum = 0;
        for (int i = 0; i < cache.EntryCount(); ++i)
            if (cache.EntryAt(i).Holds())
                sum += cache.EntryAt(i).memSize;
        return sum;
    }

    CacheHolder cache;
    CacheDesc desc;
    std::wstring path, base;
};

}  // namespace

TEST_F(OnDemand, ReadsOnFirstUseAndCountsWhatIsHeld) {
    LoadSingle(3);
    CacheEntry* e = cache.GetEntry(1);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->deferred);
    EXPECT_EQ(e->Verts()[0].x, TriangleX(1));
    EXPECT_EQ(cache.LoadedMemory(), e->memSize);
    EXPECT_TRUE(cache.HasReadHandle());  // kept open for the next read
    EXPECT_EQ(cache.GetEntry(1), e);
    EXPECT_EQ(cache.LoadedMemory(), e->memSize);
    EXPECT_FALSE(cache.GetEntry(3));
    EXPECT_FALSE(cache.GetEntry(-1));
}

TEST_F(OnDemand, ReleaseAndReadAgain) {
    LoadSingle(2);
    CacheEntry* e = cache.GetEntry(0);
    ASSERT_TRUE(e);
    std::uint64_t size = e->memSize;
    ASSERT_EQ(cache.ReleaseEntry(*e), 1);
    EXPECT_TRUE(e->deferred);
    EXPECT_FALSE(e->Holds() || e->Faces() || e->Verts() || e->TVerts() || e->TVFaces());
    EXPECT_EQ(cache.ReleaseEntry(*e), 0);  // nothing held any more
    ASSERT_TRUE(cache.GetEntry(0));
    EXPECT_EQ(cache.LoadedMemory(), size);
}

// A released block is kept to read the next sample into, never to answer from: a released
// sample read again gives the file's bytes, also after the file changed, and Clear returns it.
TEST_F(OnDemand, ReleasedBlocksAreReusedButNeverServeStaleData) {
    LoadSingle(4);
    CacheEntry* e = cache.GetEntry(1);
    ASSERT_TRUE(e);
    // The sample's record is read with its arrays, into the same block.
    const std::uint64_t size = hmf::kRecordSize + e->memSize;
    const unsigned char* block = e->held->block.get();
    ASSERT_EQ(cache.ReleaseEntry(*e), 1);
    EXPECT_EQ(cache.SpareMemory(), size);
    EXPECT_EQ(cache.LoadedMemory(), 0u);

    e = cache.GetEntry(2);  // the same size: read into the released block
    ASSERT_TRUE(e);
    EXPECT_EQ(e->held->block.get(), block);
    EXPECT_EQ(e->Verts()[0].x, TriangleX(2));
    EXPECT_EQ(cache.SpareMemory(), 0u);

    ASSERT_EQ(cache.ReleaseEntry(*e), 1);
    CacheDesc moved = TriangleCache(4);
    for (Point3& p : moved.samples[2].verts)
        p.z = 7.0f;
    ASSERT_TRUE(WriteCacheFile(moved, path));
    TouchLater(path);
    cache.CloseReadHandle();
    EXPECT_FALSE(cache.GetEntry(2));  // another file now: not read until it is loaded
    ASSERT_NE(qs_test::LoadPath(cache, path), 0);
    e = cache.GetEntry(2);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Verts()[0].z, 7.0f);

    for (int i : {0, 1, 2, 3})
        if (CacheEntry* held = cache.GetEntry(i))
            cache.ReleaseEntry(*held);
    EXPECT_LE(cache.SpareMemory(), CacheHolder::kSpareBlocks * size * 2);
    EXPECT_GT(cache.SpareMemory(), 0u);
    cache.Clear();
    EXPECT_EQ(cache.SpareMemory(), 0u);
}

TEST_F(OnDemand, SampleSharingEverythingIsNeverRead) {
    path = qs_test::ScratchPath(L"shared.hmf");
    desc = TriangleCache(2);
    desc.samples[1].vertIndex = 0;
    desc.samples[1].verts.clear();
    ASSERT_TRUE(WriteCacheFile(desc, path));
    ASSERT_NE(qs_test::LoadPath(cache, path), 0);
    std::filesystem::remove(Fs(path));
    CacheEntry* e = cache.GetEntry(1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->memSize, 0u);
    EXPECT_FALSE(cache.HasReadHandle());
}

// A file that is not the one loaded any more gives no sample and says so on one line, until a
// load reads it again; the samples already held stay as they are.
TEST_F(OnDemand, ReplacedCutOrRewrittenFileGivesNoSampleUntilLoadedAgain) {
    const struct {
        const char* name;
        std::function<void(const std::wstring& path, const CacheDesc& desc)> change;
    } changes[] = {
        {"replaced by a rename",
         [](const std::wstring& path, const CacheDesc& desc) {
             // As our writer replaces a file, which works on a file open on Windows too.
             std::wstring error;
             ASSERT_TRUE(WriteOutputFile(path, BuildCacheBytes(desc), error));
         }},
        {"cut", [](const std::wstring& path,
                   const CacheDesc&) { std::filesystem::resize_file(Fs(path), 200); }},
        {"grown", [](const std::wstring& path,
                     const CacheDesc&) { std::filesystem::resize_file(Fs(path), 4096); }},
        {"rewritten in place, same size",
         [](const std::wstring& path, const CacheDesc& desc) {
             ASSERT_TRUE(WriteCacheFile(desc, path));
             TouchLater(path);
         }},
    };
    for (const bool keepHandle : {true, false}) {
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(c.name) + (keepHandle ? ", handle kept" : ", handle closed"));
            host().ClearOutputs();
            LoadSingle(3);
            ASSERT_TRUE(cache.GetEntry(0));
            if (!keepHandle)
                cache.CloseReadHandle();
            CacheDesc other = TriangleCache(3);
            for (SampleDesc& sample : other.samples)
                for (Point3& p : sample.verts)
                    p.y += 5.0f;
            c.change(path, other);
            // A handle kept on a file replaced by a rename reads the file that was loaded.
            const bool stillLoaded = keepHandle && std::string(c.name) == "replaced by a rename";
            CacheEntry* e = cache.GetEntry(2);
            if (stillLoaded) {
                ASSERT_TRUE(e);
                EXPECT_EQ(e->Verts()[0].y, 0.0f);
                continue;
            }
            EXPECT_FALSE(e);
            EXPECT_EQ(cache.LastFault(), hmf::ReadFault::FileChanged);
            EXPECT_EQ(host().ListenerText(), ChangedLine(path));
            EXPECT_TRUE(host().LogRecords().empty());
            EXPECT_TRUE(cache.EntryAt(2).deferred);
            ASSERT_TRUE(cache.EntryAt(0).Holds());  // what was read stays
            EXPECT_EQ(cache.EntryAt(0).Verts()[0].y, 0.0f);
        }
    }
    // Loaded again, the file as it now is plays.
    const CacheDesc other = TriangleCache(3);
    ASSERT_TRUE(WriteCacheFile(other, path));
    ASSERT_NE(qs_test::LoadPath(cache, path), 0);
    ASSERT_TRUE(cache.GetEntry(2));
}

// Where the file's identity cannot show the change (a rewrite within one tick of the system's
// clock, the same size), the record before the block still does.
TEST_F(OnDemand, RewriteTheFileTimeMissesIsCaughtByTheRecord) {
    LoadSingle(3);
    // The file's bytes as they are now, handed over without the file's identity.
    std::vector<unsigned char> now;
    cache.SetFileOpener([&](const std::wstring& name) {
        std::ifstream in(Fs(name), std::ios::binary);
        now.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return std::make_unique<MemorySource>(now);
    });
    CacheDesc other = TriangleCache(3);
    other.samples[1].verts.pop_back();  // the same size, sample 2 twelve bytes earlier
    other.samples[2].verts.push_back({9, 9, 9});
    ASSERT_TRUE(WriteCacheFile(other, path));
    EXPECT_FALSE(cache.GetEntry(2));
    ASSERT_EQ(host().LogRecords().size(), 1u);
    const auto& log = host().LogRecords()[0];
    EXPECT_EQ(log.type, SYSLOG_ERROR);
    EXPECT_EQ(log.title, L"Quillstream - Mesh File Error");
    EXPECT_EQ(log.text, L"Defered File: " + path + L" has changed, cache corrupt.\n");
    EXPECT_TRUE(log.dialogue);
    EXPECT_TRUE(cache.EntryAt(2).deferred);
    EXPECT_EQ(cache.LoadedMemory(), 0u);

    host().SetQuietMode(true);
    EXPECT_FALSE(cache.GetEntry(2));
    EXPECT_FALSE(host().LogRecords().back().dialogue);
}

TEST_F(OnDemand, TruncatedFileFailsAndIsReadAgainOnceLoaded) {
    LoadSingle(3);
    std::vector<unsigned char> bytes = BuildCacheBytes(desc);
    ASSERT_TRUE(WriteBytesToFile(path, std::span(bytes).first(bytes.size() - 40)));
    EXPECT_FALSE(cache.GetEntry(2));
    EXPECT_EQ(host().ListenerText(), ChangedLine(path));
    ASSERT_TRUE(WriteBytesToFile(path, bytes));  // back in its place
    ASSERT_NE(qs_test::LoadPath(cache, path), 0);
    ASSERT_TRUE(cache.GetEntry(2));
}

TEST_F(OnDemand, MovedFileIsFoundThroughTheAssetFolders) {
    LoadSingle(2);
    std::filesystem::create_directories(Fs(qs_test::ScratchPath(L"assets")));
    std::filesystem::rename(Fs(path), Fs(qs_test::ScratchPath(L"assets/single.hmf")));
    EXPECT_FALSE(cache.GetEntry(0));
    EXPECT_TRUE(host().ListenerText().empty());
    host().SetAssetFolders({qs_test::ScratchPath(L"assets")});
    CacheEntry* e = cache.GetEntry(0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Verts()[0].x, TriangleX(0));
}

TEST_F(OnDemand, ClosedHandleIsOpenedAgain) {
    LoadSingle(2);
    ASSERT_TRUE(cache.GetEntry(0));
    cache.CloseReadHandle();
    EXPECT_FALSE(cache.HasReadHandle());
    ASSERT_TRUE(cache.GetEntry(1));
    EXPECT_TRUE(cache.HasReadHandle());
}

TEST_F(OnDemand, OutOfMemoryFailsTheReadAndLeavesTheCacheUsable) {
    LoadSingle(2);
    FailNextBlockAllocations(1);
    EXPECT_FALSE(cache.GetEntry(0));
    EXPECT_EQ(host().ListenerText(), L"Quillstream - ReadFrameArrays: Out of Memory!\n");
    EXPECT_TRUE(cache.EntryAt(0).deferred);
    ASSERT_TRUE(cache.GetEntry(0));
}

TEST_F(OnDemand, MultiFileReadsTheFrameFileOfTheSample) {
    LoadMulti(5, 2);
    CacheEntry* e = cache.GetEntry(7);  // frame 3, step 1
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Verts()[0].x, TriangleX(7));
    // The whole frame was read: its other sample is held and counted too.
    EXPECT_FALSE(cache.EntryAt(6).deferred);
    EXPECT_EQ(cache.LoadedMemory(), HeldBytes());
    ASSERT_TRUE(cache.GetEntry(0));  // frame 0 holds the shared face
    ASSERT_TRUE(cache.GetEntry(9));
    EXPECT_EQ(cache.LoadedMemory(), HeldBytes());

    // Reading frame 3 again replaces what it held, never leaks it.
    ASSERT_EQ(cache.ReleaseEntry(cache.EntryAt(7)), 1);
    ASSERT_TRUE(cache.GetEntry(7));
    EXPECT_EQ(cache.LoadedMemory(), HeldBytes());
}

TEST_F(OnDemand, MultiFileOpensOnlyTheNeededFrameFile) {
    LoadMulti(5);
    // Remove every frame file but 3: only frame 3 can be read.
    for (int k = 0; k < 5; ++k)
        if (k != 3)
            std::filesystem::remove(Fs(FrameFilePath(base, k)));
    ASSERT_TRUE(cache.GetEntry(3));
    EXPECT_FALSE(cache.GetEntry(1));
    EXPECT_EQ(host().ListenerText(),
              L"Quillstream: Can't retrieve frame 1 (" + FrameFilePath(base, 1) + L")\n");
    EXPECT_FALSE(cache.HasReadHandle());  // the frame 3 file was closed before trying frame 1
    EXPECT_TRUE(cache.EntryAt(1).deferred);
}

TEST_F(OnDemand, MultiFileBadFrameFilesFailOnlyTheirFrame) {
    LoadMulti(4);
    struct Case {
        int frame;
        std::vector<unsigned char> bytes;
        std::wstring reason;
    };
    CacheDesc v3 = desc;
    v3.version = 3;
    std::vector<unsigned char> good = BuildFrameFileBytes(desc, 2);
    std::vector<unsigned char> badMarker = good;
    badMarker[470 + 12 + 16] = 0;  // first FRAM chunk marker
    std::vector<Case> cases = {
        {1, {'n', 'o', 'p', 'e'}, L""},
        {2, BuildFrameFileBytes(v3, 2),
         L"Quillstream. Quillstream HMF Read Error - Incompatible file version\n"},
        {3, std::vector<unsigned char>(good.begin(), good.begin() + 480),
         L"Quillstream. Quillstream HMF Read Error - File Corrupt\n"},
        {2, badMarker, L""},
        {3, BuildFrameFileBytes(desc, 1), L""},  // the records of another frame
    };
    for (const Case& c : cases) {
        host().ClearOutputs();
        ASSERT_TRUE(WriteBytesToFile(FrameFilePath(base, c.frame), c.bytes));
        EXPECT_FALSE(cache.GetEntry(c.frame));
        std::wstring expected = c.reason;
        if (c.bytes.size() < 470 || c.bytes[0] == 'n' || !c.reason.empty())
            expected += L"Quillstream. File Read Error: " + FrameFilePath(base, c.frame) + L"\n";
        if (c.bytes.size() >= 470 && c.reason.empty() && c.bytes[0] != 'n')
            expected.clear();
        EXPECT_EQ(host().ListenerText(), expected);
        EXPECT_TRUE(cache.EntryAt(c.frame).valid);
        EXPECT_TRUE(cache.EntryAt(c.frame).deferred);
    }
    ASSERT_TRUE(cache.GetEntry(0));
}

TEST_F(OnDemand, RenderReleasesSamplesOfEarlierFramesAndAllAtTheEnd) {
    LoadSingle(4);
    cache.OnPreRender();
    ASSERT_TRUE(cache.GetEntry(1));  // frame 1
    cache.OnPostRenderFrame();
    EXPECT_FALSE(cache.EntryAt(1).deferred);
    ASSERT_TRUE(cache.GetEntry(2));  // frame 2
    cache.OnPostRenderFrame();
    EXPECT_TRUE(cache.EntryAt(1).deferred);
    EXPECT_FALSE(cache.EntryAt(2).deferred);
    ASSERT_TRUE(cache.GetEntry(2));  // frame 3 shows the same sample: nothing decoded
    cache.OnPostRenderFrame();
    EXPECT_FALSE(cache.EntryAt(2).deferred);
    EXPECT_EQ(cache.LoadedMemory(), HeldBytes());
    cache.OnPostRender();
    EXPECT_TRUE(cache.EntryAt(2).deferred);
    EXPECT_EQ(cache.LoadedMemory(), 0u);
    EXPECT_EQ(cache.RenderTracking(), 0u);

    // Outside a render nothing is tracked or released.
    ASSERT_TRUE(cache.GetEntry(3));
    cache.OnPostRenderFrame();
    EXPECT_FALSE(cache.EntryAt(3).deferred);
}

// The file is read from memory, and the read-ahead advice it is given is written down as "+i"
// (sample i asked for) and "-i" (given back), each checked to cover the sample's record and
// block.
class ReadAheadAdvice : public OnDemand {
protected:
    // Requests still open are given back while the recording can still hear of it.
    void TearDown() override {
        cache.Clear();
        CacheHolder::SetReadAheadBudget(CacheHolder::kDefaultReadAheadBudget);
    }
    void Record() {
        bytes = BuildCacheBytes(desc);
        for (int i = 0; i < cache.EntryCount(); ++i) {
            sampleAt[cache.EntryAt(i).recordOffset] = i;
            sampleBytes.push_back(hmf::kRecordSize + cache.EntryAt(i).memSize);
        }
        sample = hmf::kRecordSize + cache.EntryAt(1).memSize;
        cache.SetFileOpener(
            [this](const std::wstring&) { return std::make_unique<Recording>(bytes, *this); });
    }
    void Play(int index) {
        reading = index;
        ASSERT_TRUE(cache.GetEntry(index));
        reading = -1;
        EXPECT_LE(cache.ReadAheadBytes(), CacheHolder::kReadAheadSamples * sample);
    }
    // A request for the sample being read, asked right before its read, is written "*i"; one
    // for part of a sample with the bytes it covers from the sample's record: "+6:0-100".
    void Note(char sign, std::int64_t offset, std::uint64_t n) {
        auto at = sampleAt.upper_bound(offset);
        ASSERT_NE(at, sampleAt.begin());
        --at;
        const int i = at->second;
        const auto from = static_cast<std::uint64_t>(offset - at->first);
        const std::uint64_t size = sampleBytes.at(static_cast<size_t>(i));
        EXPECT_LE(from + n, size);
        std::ostringstream note;
        note << (sign == '+' && i == reading ? '*' : sign) << i;
        if (from != 0 || n != size)
            note << ':' << from << '-' << from + n;
        advice += note.str() + " ";
    }

    class Recording : public MemorySource {
    public:
        Recording(std::span<const unsigned char> b, ReadAheadAdvice& test)
            : MemorySource(b), test_(test) {}
        void ReadAhead(std::int64_t o, std::uint64_t n) override { test_.Note('+', o, n); }
        void DropReadAhead(std::int64_t o, std::uint64_t n) override { test_.Note('-', o, n); }

    private:
        ReadAheadAdvice& test_;
    };

    std::vector<unsigned char> bytes;
    std::map<std::int64_t, int> sampleAt;
    std::vector<std::uint64_t> sampleBytes;
    std::uint64_t sample = 0;
    int reading = -1;
    std::string advice;
};

// A sample read that was not asked for ahead is asked for whole right before. Playback one sample
// after another asks the system to read the next samples ahead, forward or backward, never more
// than a few; a sample read settles its request, a flushed one and a
// cleared cache give theirs back, and scrubbing at random asks for nothing.
TEST_F(ReadAheadAdvice, FollowsPlaybackAndIsGivenBack) {
    path = qs_test::ScratchPath(L"large.hmf");
    desc = TriangleCache(10);
    for (SampleDesc& s : desc.samples)
        s.verts.resize(12000);  // 144 KB: more than the system reads ahead by itself
    ASSERT_TRUE(WriteCacheFile(desc, path));
    ASSERT_NE(qs_test::LoadPath(cache, path), 0);
    Record();

    Play(0);  // the first read of all: no direction yet, only the sample itself asked for
    EXPECT_EQ(advice, "*0 ");
    cache.ReleaseEntry(cache.EntryAt(0));
    advice.clear();
    for (int i : {3, 4, 5})
        Play(i);
    EXPECT_EQ(advice, "*3 *4 +5 +6 +7 ");
    EXPECT_EQ(cache.ReadAheadBytes(), 2 * sample);  // 5 was read

    cache.ReleaseEntry(cache.EntryAt(6));  // a flush
    EXPECT_EQ(advice, "*3 *4 +5 +6 +7 -6 ");
    EXPECT_EQ(cache.ReadAheadBytes(), sample);

    advice.clear();
    for (int i : {1, 9, 8})  // a jump, then backward
        Play(i);
    EXPECT_EQ(advice, "*1 *9 *8 +6 ");
    for (int i : {1, 3, 4})  // a flush of samples nobody asked ahead for: nothing to give back
        cache.ReleaseEntry(cache.EntryAt(i));
    for (int i : {1, 2})  // playback elsewhere: the stale requests are forgotten, not dropped
        Play(i);
    EXPECT_EQ(advice, "*1 *9 *8 +6 *1 *2 +3 +4 ");
    cache.CloseReadHandle();  // given back all the same
    cache.Clear();
    EXPECT_EQ(advice, "*1 *9 *8 +6 *1 *2 +3 +4 -3 -4 ");
    EXPECT_EQ(cache.ReadAheadBytes(), 0u);
}

// The budget bounds the bytes asked for: the farther sample is asked for in part, and the rest
// of it once the nearer one was read; a budget of nothing asks for nothing, not even the sample
// about to be read.
TEST_F(ReadAheadAdvice, StaysWithinTheBudget) {
    path = qs_test::ScratchPath(L"large.hmf");
    desc = TriangleCache(10);
    for (SampleDesc& s : desc.samples)
        s.verts.resize(12000);
    ASSERT_TRUE(WriteCacheFile(desc, path));
    ASSERT_NE(qs_test::LoadPath(cache, path), 0);
    Record();
    const std::uint64_t budget = sample + sample / 2;
    CacheHolder::SetReadAheadBudget(budget);
    const std::string half = std::to_string(sample / 2), whole = std::to_string(sample);

    for (int i : {3, 4})
        Play(i);
    EXPECT_EQ(advice, "*3 *4 +5 +6:0-" + half + " ");
    Play(5);
    EXPECT_EQ(advice,
              "*3 *4 +5 +6:0-" + half + " +6:" + half + "-" + whole + " +7:0-" + half + " ");
    EXPECT_EQ(cache.ReadAheadBytes(), budget);
    advice.clear();
    for (int i : {9, 8})  // backward: the stale request for 6 makes room
        Play(i);
    EXPECT_EQ(advice, "*9 *8 +7:" + half + "-" + whole + " +6:0-" + half + " ");
    EXPECT_EQ(cache.ReadAheadBytes(), budget);

    CacheHolder::SetReadAheadBudget(0);
    cache.Clear();
    advice.clear();
    sampleAt.clear();
    sampleBytes.clear();
    ASSERT_NE(qs_test::LoadPath(cache, path), 0);
    Record();
    for (int i : {3, 4, 5, 6})
        Play(i);
    EXPECT_EQ(advice, "");
}

// Small samples played forward are in the system's own read-ahead already: nothing is asked.
// Backward, where the system reads nothing ahead, they are asked for as large ones are.
TEST_F(ReadAheadAdvice, SmallSamplesAreAskedForOnlyBackward) {
    LoadSingle(10);
    Record();
    for (int i : {3, 4, 5})
        Play(i);
    EXPECT_EQ(advice, "");
    for (int i : {9, 8})
        Play(i);
    EXPECT_EQ(advice, "+7 +6 ");
}
