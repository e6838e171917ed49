// The floor that playback is measured against, as a plain program that also runs on Windows
// (under Wine) where the Google Benchmark programs are not built:
//
//   qs_read_copy_loop FILE BYTES FRAMES
//
// FRAMES times, BYTES of FILE are read with the system's own read call (ReadFile on Windows,
// pread elsewhere) into one reused buffer and copied into a mesh-sized array; the offsets step
// through the file by BYTES and wrap, so that each frame reads bytes the last did not. Prints
// the mean milliseconds per frame, then the same loop reading into a fresh allocation each
// frame (what playback costs when every sample gets new memory).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "PlainFile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Mean milliseconds per frame; negative when a read failed.
template <typename ReadFrame>
double MeanMilliseconds(int frames, ReadFrame&& readFrame) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i)
        if (!readFrame(i))
            return -1.0;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: qs_read_copy_loop FILE BYTES FRAMES\n");
        return 2;
    }
    bench::PlainFile file(argv[1]);
    const auto bytes = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const int frames = std::atoi(argv[3]);
    if (!file.Ok() || bytes == 0 || frames <= 0 || file.Size() < bytes) {
        std::fprintf(stderr, "qs_read_copy_loop: %s cannot be read in pieces of %s bytes\n",
                     argv[1], argv[2]);
        return 1;
    }
    const std::uint64_t pieces = file.Size() / bytes;
    auto offsetOf = [&](int frame) { return (static_cast<std::uint64_t>(frame) % pieces) * bytes; };
    std::vector<unsigned char> mesh(bytes);
    std::vector<unsigned char> reused(bytes);

    // One pass first, so that the file is in the page cache for both loops.
    MeanMilliseconds(static_cast<int>(pieces),
                     [&](int f) { return file.ReadAt(offsetOf(f), reused.data(), bytes); });
    const double reusedMs = MeanMilliseconds(frames, [&](int f) {
        if (!file.ReadAt(offsetOf(f), reused.data(), bytes))
            return false;
        std::memcpy(mesh.data(), reused.data(), bytes);
        return true;
    });
    const double freshMs = MeanMilliseconds(frames, [&](int f) {
        std::unique_ptr<unsigned char[]> fresh(new unsigned char[bytes]);
        if (!file.ReadAt(offsetOf(f), fresh.get(), bytes))
            return false;
        std::memcpy(mesh.data(), fresh.get(), bytes);
        return true;
    });
    if (reusedMs < 0 || freshMs < 0) {
        std::fprintf(stderr, "qs_read_copy_loop: a read of %s failed\n", argv[1]);
        return 1;
    }
    std::printf("read into a reused buffer and copy: %.3f ms per frame\n", reusedMs);
    std::printf("read into a fresh allocation and copy: %.3f ms per frame\n", freshMs);
    return 0;
}
