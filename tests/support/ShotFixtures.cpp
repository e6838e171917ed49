// Shots for the converter's tests.
#include "ShotFixtures.h"

#include <bit>
#include <fstream>
#include <string_view>

#include "TestHost.h"
#include "host/TextConvert.h"

namespace qs_test {
namespace {

// Four bytes of `v`, most significant first when `bigEndian`: 1 is 00 00 00 01 big-endian and 01
// 00 00 00 otherwise.
void PutU32(std::vector<unsigned char>& b, std::uint32_t v, bool bigEndian) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

// Writes the float's bit pattern in the same byte order.
void PutF32(std::vector<unsigned char>& b, float f, bool bigEndian) {
    PutU32(b, std::bit_cast<std::uint32_t>(f), bigEndian);
}

// Writes x, y, z of each point of each sample in turn, with no counts between samples.
void PutSamples(std::vector<unsigned char>& b, const std::vector<std::vector<Point3>>& samples,
                bool bigEndian) {
    for (const std::vector<Point3>& s : samples)
        for (const Point3& p : s)
            for (float c : {p.x, p.y, p.z})
                PutF32(b, c, bigEndian);
}

}  // namespace

std::string QuadAndTriangleObj() {
    return "# two faces\n"
           "o Shot\n"
           "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.5 0.5\n"
           "vn 0 0 1\n"
           "s 2\n"
           "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
           "f 2/2/1 5/5/1 3/3/1\n";
}

// Point i of sample s is (i, 0.5s, 0.25(i + s)), so point 1 of sample 2 is (1, 1, 0.75).
std::vector<std::vector<Point3>> MovingPoints(int points, int samples) {
    std::vector<std::vector<Point3>> out(static_cast<size_t>(samples));
    for (int s = 0; s < samples; ++s)
        for (int i = 0; i < points; ++i)
            out[static_cast<size_t>(s)].push_back({static_cast<float>(i),
                                                   0.5f * static_cast<float>(s),
                                                   0.25f * static_cast<float>(i + s)});
    return out;
}

std::vector<unsigned char> Pc2Bytes(const std::vector<std::vector<Point3>>& samples,
                                    float startFrame, float framesPerSample, std::uint32_t points) {
    // The explicit length keeps the closing zero byte, which a view built from the pointer alone
    // would stop before.
    const std::string_view signature{"POINTCACHE2\0", 12};
    std::vector<unsigned char> b(signature.begin(), signature.end());
    PutU32(b, 1, false);
    // The default count means the first sample's size (0 with no samples). Any other count is
    // written as given, so a test can make the header disagree with the samples.
    if (points == 0xFFFFFFFF)
        points = samples.empty() ? 0 : static_cast<std::uint32_t>(samples[0].size());
    PutU32(b, points, false);
    PutF32(b, startFrame, false);
    PutF32(b, framesPerSample, false);
    PutU32(b, static_cast<std::uint32_t>(samples.size()), false);
    PutSamples(b, samples, false);
    return b;
}

std::vector<unsigned char> MddBytes(const std::vector<std::vector<Point3>>& samples,
                                    const std::vector<float>& times) {
    std::vector<unsigned char> b;
    // There is no signature. The frame count is the number of samples and the point count is the
    // first sample's size. `times` is written as given, however many it holds.
    PutU32(b, static_cast<std::uint32_t>(samples.size()), true);
    PutU32(b, samples.empty() ? 0 : static_cast<std::uint32_t>(samples[0].size()), true);
    for (float t : times)
        PutF32(b, t, true);
    PutSamples(b, samples, true);
    return b;
}

std::vector<float> FrameTimes(int frames, double fps) {
    std::vector<float> times;
    for (int f = 0; f < frames; ++f)
        times.push_back(static_cast<float>(f / fps));
    return times;
}

std::string WriteScratchFile(const std::string& name, const std::string& bytes) {
    return WriteScratchFile(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

// The name goes from UTF-8 to a wide scratch path and back to UTF-8. FsPath opens it without the
// process locale. A test's first call empties the scratch folder.
std::string WriteScratchFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::wstring wide;
    Utf8ToWide(name, wide);
    const std::wstring path = ScratchPath(wide);
    std::ofstream out(FsPath(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return WideToUtf8(path);
}

}  // namespace qs_test
