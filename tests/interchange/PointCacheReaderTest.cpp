// The PC2 and MDD readers: what the headers state, the samples in either byte order, every
// count checked against the file before anything is allocated, and every prefix of a good file
// read or refused without a read past its end.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cachefile/ByteSource.h"
#include "interchange/PointCacheReader.h"
#include "tests/support/ShotFixtures.h"

namespace {

using interchange::PointCacheKind;
using interchange::PointCacheReader;
using interchange::ReadStatus;

// Keeps the status and the reader together so a case can check both; every failing case below
// expects the reader to stay empty.
struct Opened {
    ReadStatus status;
    std::unique_ptr<PointCacheReader> reader;
};

// PointCacheReader::Open hands the reader back through its third argument, so this wrapper lets a
// test open a source in one expression.
Opened Open(ByteSource& source, const std::string& name) {
    Opened o;
    o.status = PointCacheReader::Open(source, name, o.reader);
    return o;
}

// Every sample's positions, or the first error.
ReadStatus ReadAll(PointCacheReader& reader, std::vector<std::vector<Point3>>& samples) {
    // Clearing first lets a vector be reused. Each pass appends an empty sample for NextSample to
    // fill, so after a failure the last element is the sample that failed and the earlier ones
    // were all read without error.
    samples.clear();
    // The count comes from the header Open accepted, so a file stating 3 samples gets exactly
    // three NextSample calls.
    for (std::uint32_t i = 0; i < reader.Header().samples; ++i) {
        if (ReadStatus s = reader.NextSample(samples.emplace_back()); !s)
            return s;
    }
    return ReadStatus::Ok();
}

// Positions are compared with exact equality, since the readers are expected to return the written
// floats unchanged in either byte order.
void ExpectSamples(const std::vector<std::vector<Point3>>& got,
                   const std::vector<std::vector<Point3>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t s = 0; s < got.size(); ++s)
        for (size_t i = 0; i < got[s].size(); ++i) {
            EXPECT_EQ(got[s][i].x, want[s][i].x);
            EXPECT_EQ(got[s][i].y, want[s][i].y);
            EXPECT_EQ(got[s][i].z, want[s][i].z);
        }
}

// Four points over three samples, stated to start at frame 101 with half a frame between samples.
// A PC2 header gives frames, not seconds, so no seconds per sample is set.
TEST(PointCacheReader, ReadsPc2HeaderAndSamples) {
    const auto samples = qs_test::MovingPoints(4, 3);
    const auto bytes = qs_test::Pc2Bytes(samples, 101, 0.5f);
    MemorySource source(bytes);
    Opened o = Open(source, "shot.pc2");
    ASSERT_TRUE(o.status) << o.status.message;
    const auto& h = o.reader->Header();
    EXPECT_EQ(h.kind, PointCacheKind::Pc2);
    EXPECT_EQ(h.points, 4u);
    EXPECT_EQ(h.samples, 3u);
    EXPECT_EQ(h.startFrame, 101.0);
    EXPECT_EQ(h.framesPerSample, 0.5);
    EXPECT_FALSE(h.secondsPerSample);
    std::vector<std::vector<Point3>> got;
    ASSERT_TRUE(ReadAll(*o.reader, got));
    ExpectSamples(got, samples);
}

// The upper-case name still selects MDD, so the extension is matched regardless of case. The MDD
// header holds only counts, so the start and the spacing come from the per-frame times, here 1/24
// s apart from 0.
TEST(PointCacheReader, ReadsMddBigEndianWithTheSpacingOfItsTimes) {
    const auto samples = qs_test::MovingPoints(3, 4);
    const auto bytes = qs_test::MddBytes(samples, qs_test::FrameTimes(4, 24));
    MemorySource source(bytes);
    Opened o = Open(source, "SHOT.MDD");
    ASSERT_TRUE(o.status) << o.status.message;
    const auto& h = o.reader->Header();
    EXPECT_EQ(h.kind, PointCacheKind::Mdd);
    EXPECT_EQ(h.points, 3u);
    EXPECT_EQ(h.samples, 4u);
    EXPECT_EQ(h.startSeconds, 0.0);
    ASSERT_TRUE(h.secondsPerSample);
    // A tolerance is needed because 1/24 has no exact float form, and the spacing is derived from
    // stored float times.
    EXPECT_NEAR(*h.secondsPerSample, 1.0 / 24, 1e-7);
    std::vector<std::vector<Point3>> got;
    ASSERT_TRUE(ReadAll(*o.reader, got));
    ExpectSamples(got, samples);
}

TEST(PointCacheReader, RefusesBadHeadersAndShortFilesBeforeReadingSamples) {
    const auto two = qs_test::MovingPoints(2, 2);
    std::vector<unsigned char> shortHeader = qs_test::Pc2Bytes(two);
    shortHeader.resize(20);
    std::vector<unsigned char> truncated = qs_test::Pc2Bytes(two);
    // Two samples of two points take 32 + 2 × 24 = 80 bytes. Dropping 5 leaves 43 sample bytes:
    // sample 0 whole and 19 bytes of sample 1, as the message states.
    truncated.resize(truncated.size() - 5);
    std::vector<unsigned char> mddTruncated = qs_test::MddBytes(two, qs_test::FrameTimes(2, 30));
    // The MDD is 8 header bytes, two 4-byte times and 48 sample bytes, 64 in all. Dropping 24 ends
    // the file exactly where sample 1 begins.
    mddTruncated.resize(mddTruncated.size() - 24);
    std::vector<unsigned char> version2 = qs_test::Pc2Bytes(two);
    // Byte 12 is the low byte of the little-endian version that follows the 12-byte signature.
    version2[12] = 2;
    // Counts near the 32-bit limit over a file of a few bytes: refused, nothing allocated.
    std::vector<unsigned char> huge = qs_test::Pc2Bytes(two, 1, 1, 0x7FFFFFFF);
    // Bytes 28 to 31 hold the sample count little-endian, so FF FF FF 7F states 2147483647
    // samples. With 2147483647 points, each sample needs 25769803764 bytes, and the 48 sample
    // bytes present end inside sample 0.
    huge[28] = huge[29] = huge[30] = 0xFF;
    huge[31] = 0x7F;
    // The fourth argument is the stated point count; 0xFFFFFFF0 read as a signed count is -16.
    std::vector<unsigned char> negative = qs_test::Pc2Bytes(two, 1, 1, 0xFFFFFFF0);
    // No points: two billion samples of nothing would fit any file.
    std::vector<unsigned char> noPoints = qs_test::Pc2Bytes({}, 1, 1, 0);
    noPoints[28] = noPoints[29] = noPoints[30] = 0xFF;
    noPoints[31] = 0x7F;
    std::vector<unsigned char> mddHuge = qs_test::MddBytes(two, qs_test::FrameTimes(2, 30));
    // MDD counts are big-endian, so setting the top byte of the frame count turns 2 into
    // 0x7F000002, which is 2130706434 frames. Their 4-byte times alone exceed the file.
    mddHuge[0] = 0x7F;
    const struct {
        std::string name;
        std::vector<unsigned char> bytes;
        std::string message;
    } cases[] = {
        {"a.pc2", {'P', 'O', 'I'}, "a.pc2: not a PC2 file: it does not start with POINTCACHE2"},
        {"a.obj", qs_test::MddBytes(two, qs_test::FrameTimes(2, 30)),
         "a.obj: not a point cache: neither PC2 (no POINTCACHE2 signature) nor named .mdd"},
        {"a.pc2", shortHeader, "a.pc2: truncated: its 32-byte PC2 header is incomplete"},
        {"a.pc2", truncated,
         "a.pc2: truncated: the header states 2 samples of 2 points (24 bytes each); the file "
         "ends 19 bytes into sample 1"},
        {"a.mdd", mddTruncated,
         "a.mdd: truncated: the header states 2 samples of 2 points (24 bytes each); the file "
         "ends 0 bytes into sample 1"},
        {"a.mdd", {0, 0}, "a.mdd: truncated: its 8-byte MDD header is incomplete"},
        {"a.pc2", version2, "a.pc2: PC2 version 2; version 1 is the one known"},
        {"a.pc2", huge,
         "a.pc2: truncated: the header states 2147483647 samples of 2147483647 points "
         "(25769803764 bytes each); the file ends 48 bytes into sample 0"},
        {"a.pc2", negative, "a.pc2: the header states -16 points"},
        {"a.pc2", noPoints, "a.pc2: the header states 0 points"},
        {"a.pc2", qs_test::Pc2Bytes(two, 1, 0),
         "a.pc2: the header's frames per sample is 0, not a positive number"},
        {"a.pc2", qs_test::Pc2Bytes(two, 1, -1),
         "a.pc2: the header's frames per sample is -1, not a positive number"},
        {"a.pc2", qs_test::Pc2Bytes(two, NAN), "a.pc2: the header's start frame is nan"},
        {"a.mdd", mddHuge,
         "a.mdd: truncated: the header states 2130706434 frames, but their times do not fit"},
    };
    // Each case must fail with exactly its message and leave no reader behind.
    for (const auto& c : cases) {
        MemorySource source(c.bytes);
        const Opened o = Open(source, c.name);
        EXPECT_FALSE(o.status) << c.message;
        EXPECT_EQ(o.status.message, c.message);
        EXPECT_FALSE(o.reader);
    }
}

// A large sparse file: its header first, zeros after it; counts the reads.
class SparseSource : public ByteSource {
public:
    // The base is given the stated size, so size checks see a file that large while only the head
    // bytes exist.
    SparseSource(std::vector<unsigned char> head, std::int64_t size)
        : ByteSource(size), head_(std::move(head)) {}
    // Counts ReadAt calls, so a test can bound how many reads a refusal takes.
    int reads = 0;

protected:
    // Fills n bytes starting at pos_. Bytes inside head_ are copied, every byte beyond it reads as
    // zero, and the read never fails.
    bool ReadAt(void* dst, size_t n) override {
        ++reads;
        auto* out = static_cast<unsigned char*>(dst);
        for (size_t i = 0; i < n; ++i) {
            const auto at = static_cast<size_t>(pos_) + i;
            out[i] = at < head_.size() ? head_[at] : 0;
        }
        return true;
    }
    // Accepts any position, so skipping over the frame times costs no read.
    bool MoveTo(std::int64_t) override { return true; }

private:
    std::vector<unsigned char> head_;
};

// An MDD stating 2^31-1 frames of one point on a 9 GB file: the times fit, the samples do not.
// Before: two billion reads of a frame time each before the samples were found not to fit.
TEST(PointCacheReader, AnMddsCountsAreCheckedAgainstTheFileBeforeItsTimesAreRead) {
    // The header states 0x7FFFFFFF frames of 1 point, big-endian. The times take 4 × 2147483647 =
    // 8589934588 bytes, which fit in 9 × 2^30 = 9663676416. After them and the 8-byte header,
    // 1073741820 bytes remain, exactly 89478485 samples of 12 bytes, hence 0 bytes into sample
    // 89478485.
    SparseSource source({0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}, std::int64_t{9} << 30);
    const Opened o = Open(source, "a.mdd");
    EXPECT_EQ(o.status.message,
              "a.mdd: truncated: the header states 2147483647 samples of 1 points (12 bytes "
              "each); the file ends 0 bytes into sample 89478485");
    // The header read and at most one more are allowed, so the frame times must not be read one by
    // one before the size check.
    EXPECT_LE(source.reads, 2);
}

TEST(PointCacheReader, RefusesAPositionThatIsNotAFiniteNumberNamingSampleAndPoint) {
    auto samples = qs_test::MovingPoints(3, 3);
    // Sample 2, point 1 gets a NaN y. Open still succeeds because it checks only the header, so
    // NextSample must report the error with both indices.
    samples[2][1].y = NAN;
    for (bool mdd : {false, true}) {
        const auto bytes = mdd ? qs_test::MddBytes(samples, qs_test::FrameTimes(3, 30))
                               : qs_test::Pc2Bytes(samples);
        MemorySource source(bytes);
        Opened o = Open(source, mdd ? "a.mdd" : "a.pc2");
        ASSERT_TRUE(o.status);
        std::vector<std::vector<Point3>> got;
        const ReadStatus s = ReadAll(*o.reader, got);
        EXPECT_EQ(s.message, std::string(mdd ? "a.mdd" : "a.pc2") +
                                 ": sample 2, point 1: nan is not a finite number");
    }
}

// Each prefix in an allocation of exactly its size: AddressSanitizer sees any read past it.
TEST(PointCacheReader, EveryPrefixOfAGoodFileIsReadOrRefusedCleanly) {
    const auto samples = qs_test::MovingPoints(3, 3);
    for (bool mdd : {false, true}) {
        const auto whole = mdd ? qs_test::MddBytes(samples, qs_test::FrameTimes(3, 30))
                               : qs_test::Pc2Bytes(samples);
        for (size_t n = 0; n <= whole.size(); ++n) {
            auto bytes = std::make_unique<unsigned char[]>(n);
            std::copy(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n), bytes.get());
            MemorySource source({bytes.get(), n});
            Opened o = Open(source, mdd ? "a.mdd" : "a.pc2");
            std::vector<std::vector<Point3>> got;
            // ReadAll runs only when Open succeeded, since a failed Open leaves no reader. Only
            // the whole file may read through; every shorter prefix must fail at Open or at some
            // sample.
            const bool read = o.status && ReadAll(*o.reader, got);
            EXPECT_EQ(read, n == whole.size()) << "prefix " << n;
        }
    }
}

}  // namespace
