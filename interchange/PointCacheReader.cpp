// PC2 and MDD point caches: header checks, then one whole sample at a time.
#include "PointCacheReader.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "cachefile/ByteSource.h"

namespace interchange {
namespace {

// The signature includes its NUL, so the length is given explicitly; 12 bytes in all.
constexpr std::string_view kPc2Signature{"POINTCACHE2\0", 12};
// The PC2 header is the signature, then version, points, start frame, frames per sample and
// samples, four bytes each at offsets 12, 16, 20, 24 and 28.
constexpr std::uint64_t kPc2HeaderSize = 32;
constexpr std::int32_t kPc2Version = 1;
// The MDD header is two big-endian 32-bit counts: frames, then points.
constexpr std::uint64_t kMddHeaderSize = 8;
constexpr std::uint64_t kPointSize = 12;
constexpr std::uint64_t kTimeSize = 4;
static_assert(kPc2HeaderSize == 12 + 4 + 4 + 4 + 4 + 4);

// Assembling from bytes makes the result independent of the host's byte order: bytes 00 00 00 02
// give 2 big-endian and 0x02000000 little-endian.
std::uint32_t LoadU32(const unsigned char* p, bool bigEndian) {
    if (bigEndian)
        return static_cast<std::uint32_t>(p[3]) | static_cast<std::uint32_t>(p[2]) << 8 |
               static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[0]) << 24;
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reinterprets the bits as two's complement, so a count stored as FF FF FF FF reads as -1 and
// TakeCounts can refuse it.
std::int32_t LoadI32(const unsigned char* p, bool bigEndian) {
    return static_cast<std::int32_t>(LoadU32(p, bigEndian));
}

// Any bit pattern becomes a float, NaN and infinity included; callers check finiteness.
float LoadF32(const unsigned char* p, bool bigEndian) {
    return std::bit_cast<float>(LoadU32(p, bigEndian));
}

// Only `s` is folded to lower case, ASCII letters only, so `end` must be given in lower case;
// "clip.MDD" matches ".mdd".
bool EndsWithNoCase(const std::string& s, std::string_view end) {
    if (s.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i) {
        char c = s[s.size() - end.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != end[i])
            return false;
    }
    return true;
}

// Checks that what remains holds the header's samples; names the first that is cut off.
ReadStatus CheckSampleBytes(const ByteSource& source, const std::string& name,
                            PointCacheHeader& header) {
    // Dividing the remaining bytes rather than multiplying the sample count keeps the check within
    // 64 bits. With 10 points a sample is 120 bytes; 300 bytes left for 3 samples gives 300 / 120
    // = 2 whole, so the error reports 60 bytes into sample 2, counted from 0.
    const std::uint64_t sampleBytes = kPointSize * header.points;
    const std::uint64_t remaining = source.Remaining();
    if (sampleBytes != 0 && header.samples > remaining / sampleBytes) {
        const std::uint64_t whole = remaining / sampleBytes;
        return ReadStatus::Error(fmt::format(
            "{}: truncated: the header states {} samples of {} points ({} bytes each); the file "
            "ends {} bytes into sample {}",
            name, header.samples, header.points, sampleBytes, remaining % sampleBytes, whole));
    }
    // Safe only after the check above; extra bytes are recorded, not refused.
    header.trailingBytes = remaining - sampleBytes * header.samples;
    return ReadStatus::Ok();
}

// The header's counts; a negative one is refused, and so is a file of no points: samples of
// nothing would take no bytes, so nothing would bound how many it claims.
ReadStatus TakeCounts(const std::string& name, std::int32_t points, std::int32_t samples,
                      const char* samplesWord, PointCacheHeader& header) {
    // Zero samples are allowed; zero points are not.
    if (points <= 0)
        return ReadStatus::Error(fmt::format("{}: the header states {} points", name, points));
    if (samples < 0)
        return ReadStatus::Error(
            fmt::format("{}: the header states {} {}", name, samples, samplesWord));
    header.points = static_cast<std::uint32_t>(points);
    header.samples = static_cast<std::uint32_t>(samples);
    return ReadStatus::Ok();
}

}  // namespace

PointCacheReader::PointCacheReader(ByteSource& source, std::string name, PointCacheHeader header)
    : source_(source), name_(std::move(name)), header_(header) {}

ReadStatus PointCacheReader::Open(ByteSource& source, const std::string& name,
                                  std::unique_ptr<PointCacheReader>& reader) {
    // Cleared first, so on any error the caller holds no reader.
    reader.reset();
    char signature[kPc2Signature.size()] = {};
    // A short read simply means not PC2; either way the source is put back at 0 so the format's
    // own reader starts at the header.
    const bool pc2 = source.Read(signature, sizeof signature) &&
                     std::string_view(signature, sizeof signature) == kPc2Signature;
    if (!source.SeekTo(0))
        return ReadStatus::Error(name + ": could not be read");
    PointCacheHeader header;
    ReadStatus status;
    // The signature decides before the name does: a PC2 file named .mdd is read as PC2.
    if (pc2)
        status = OpenPc2(source, name, header);
    else if (EndsWithNoCase(name, ".mdd"))
        status = OpenMdd(source, name, header);
    else if (EndsWithNoCase(name, ".pc2"))
        return ReadStatus::Error(name + ": not a PC2 file: it does not start with POINTCACHE2");
    else
        return ReadStatus::Error(name +
                                 ": not a point cache: neither PC2 (no POINTCACHE2 signature) "
                                 "nor named .mdd");
    if (!status)
        return status;
    // The source now stands at the first sample (after 32 bytes for PC2, after the time table for
    // MDD), so Remaining() counts sample bytes only.
    if (ReadStatus s = CheckSampleBytes(source, name, header); !s)
        return s;
    reader.reset(new PointCacheReader(source, name, header));
    return ReadStatus::Ok();
}

ReadStatus PointCacheReader::OpenPc2(ByteSource& source, const std::string& name,
                                     PointCacheHeader& header) {
    unsigned char b[kPc2HeaderSize];
    if (!source.Read(b, sizeof b))
        return ReadStatus::Error(name + ": truncated: its 32-byte PC2 header is incomplete");
    header.kind = PointCacheKind::Pc2;
    const std::int32_t version = LoadI32(b + 12, false);
    const std::int32_t points = LoadI32(b + 16, false);
    const float start = LoadF32(b + 20, false);
    const float rate = LoadF32(b + 24, false);
    const std::int32_t samples = LoadI32(b + 28, false);
    if (version != kPc2Version)
        return ReadStatus::Error(fmt::format("{}: PC2 version {}; version {} is the one known",
                                             name, version, kPc2Version));
    if (ReadStatus s = TakeCounts(name, points, samples, "samples", header); !s)
        return s;
    if (!std::isfinite(start))
        return ReadStatus::Error(fmt::format("{}: the header's start frame is {}", name, start));
    // The start frame may be any finite value, negative included; the rate must be above 0.
    if (!std::isfinite(rate) || rate <= 0)
        return ReadStatus::Error(fmt::format(
            "{}: the header's frames per sample is {}, not a positive number", name, rate));
    header.startFrame = start;
    header.framesPerSample = rate;
    return ReadStatus::Ok();
}

ReadStatus PointCacheReader::OpenMdd(ByteSource& source, const std::string& name,
                                     PointCacheHeader& header) {
    unsigned char b[kMddHeaderSize];
    if (!source.Read(b, sizeof b))
        return ReadStatus::Error(name + ": truncated: its 8-byte MDD header is incomplete");
    header.kind = PointCacheKind::Mdd;
    const std::int32_t frames = LoadI32(b, true);
    const std::int32_t points = LoadI32(b + 4, true);
    if (ReadStatus s = TakeCounts(name, points, frames, "frames", header); !s)
        return s;
    // Every count against the file's size before anything is read: the times and then the
    // samples must fit (a header may state two billion frames on a short file).
    const std::uint64_t perFrame = kTimeSize + kPointSize * header.points;
    // Points is at most 2^31 - 1, so perFrame fits, and dividing avoids multiplying by the frame
    // count. When even the times do not fit, that is reported alone; otherwise the report places
    // the cut within the samples.
    if (source.Remaining() / perFrame < header.samples) {
        if (source.Remaining() / kTimeSize < header.samples)
            return ReadStatus::Error(fmt::format(
                "{}: truncated: the header states {} frames, but their times do not fit", name,
                frames));
        // The samples begin after one time per frame; the cut is reported as bytes into a sample
        // counted from 0, as CheckSampleBytes does.
        const std::uint64_t samplesStart = kTimeSize * header.samples;
        const std::uint64_t remaining = source.Remaining() - samplesStart;
        const std::uint64_t sampleBytes = kPointSize * header.points;
        return ReadStatus::Error(fmt::format(
            "{}: truncated: the header states {} samples of {} points ({} bytes each); the file "
            "ends {} bytes into sample {}",
            name, header.samples, header.points, sampleBytes, remaining % sampleBytes,
            remaining / sampleBytes));
    }
    // Only the first and last times are needed: the spacing of the samples.
    float first = 0, last = 0;
    // The start of the time table: the times between the first and the last are passed over by
    // seeking.
    const std::int64_t times = source.Position();
    unsigned char t[kTimeSize];
    if (header.samples >= 1) {
        if (!source.Read(t, sizeof t))
            return ReadStatus::Error(name + ": could not be read");
        first = LoadF32(t, true);
    }
    if (header.samples >= 2) {
        // The last time is at 4 × (samples - 1): with 5 frames, 16 bytes into the table.
        if (!source.SeekTo(times + static_cast<std::int64_t>(kTimeSize * (header.samples - 1))) ||
            !source.Read(t, sizeof t))
            return ReadStatus::Error(name + ": could not be read");
        last = LoadF32(t, true);
    }
    // Seeks past the whole table, which leaves the source at the first sample for CheckSampleBytes
    // and NextSample.
    if (!source.SeekTo(times + static_cast<std::int64_t>(kTimeSize * header.samples)))
        return ReadStatus::Error(name + ": could not be read");
    // A non-finite first time leaves startSeconds absent instead of failing the file.
    if (header.samples >= 1 && std::isfinite(first))
        header.startSeconds = first;
    if (header.samples >= 2) {
        // Computed in double: times 0 and 2 over 5 frames give 2 / 4 = 0.5 seconds per sample; a
        // spacing that is zero, negative or not finite leaves it absent.
        const double spacing = (double{last} - first) / (header.samples - 1);
        if (std::isfinite(spacing) && spacing > 0)
            header.secondsPerSample = spacing;
    }
    return ReadStatus::Ok();
}

ReadStatus PointCacheReader::NextSample(std::vector<Point3>& points) {
    // Samples are read in order from where the source stands, one after another, with no seek.
    const std::int64_t sample = next_;
    if (sample >= header_.samples)
        return ReadStatus::Error(fmt::format("{}: has no sample {}", name_, sample));
    // The uint64 product keeps 12 × points from overflowing.
    const std::uint64_t n = header_.points * kPointSize;
    bytes_.resize(n);
    if (!source_.Read(bytes_.data(), n))
        return ReadStatus::Error(fmt::format("{}: sample {} could not be read", name_, sample));
    // Counted once the bytes are read, before their values are checked, so a sample with a
    // non-finite value has still been consumed.
    ++next_;
    const bool bigEndian = header_.kind == PointCacheKind::Mdd;
    points.resize(header_.points);
    for (std::uint32_t i = 0; i < header_.points; ++i) {
        // The byte offset i × 12 is computed in 64 bits.
        const unsigned char* p = bytes_.data() + i * kPointSize;
        const float xyz[3] = {LoadF32(p, bigEndian), LoadF32(p + 4, bigEndian),
                              LoadF32(p + 8, bigEndian)};
        // The first non-finite coordinate ends the call, leaving earlier points of `points`
        // written and the rest as they were.
        for (float c : xyz)
            if (!std::isfinite(c))
                return ReadStatus::Error(fmt::format(
                    "{}: sample {}, point {}: {} is not a finite number", name_, sample, i, c));
        points[i] = {xyz[0], xyz[1], xyz[2]};
    }
    return ReadStatus::Ok();
}

}  // namespace interchange
