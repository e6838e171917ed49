/*
 * Builds the frame orders the playback cases use, keeps a steady clock, and drives the two sides
 * they compare: playback through the loaded module and plain read loops. ForwardFrames is the base
 * order that ReverseFrames and RandomFrames reshape, and none of them yields frame 0 or the last
 * sample. ModulePlayer needs Open() before Play(). PlainLoop reads every sample through the one
 * file opened on the last sample's path, into buffers sized and touched when it is built. Each
 * timed method returns average seconds per frame, or -1 on a failure.
 */
#include "PlaySides.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "host/Time.h"

namespace bench {

// Frames 1 to samples-2, repeated until `count` are taken. For example, 12 samples and 30 frames
// give 1 to 10 three times. A count of 0 or less gives an empty order.
FrameOrder ForwardFrames(int samples, int count) {
    FrameOrder frames;
    for (int f = 1; static_cast<int>(frames.size()) < count; f = f + 1 < samples - 1 ? f + 1 : 1)
        frames.push_back(f);
    return frames;
}

// Maps 1 to samples-2 onto samples-2 down to 1, which is the same range walked backwards.
FrameOrder ReverseFrames(int samples, int count) {
    FrameOrder frames = ForwardFrames(samples, count);
    for (int& f : frames)
        f = samples - 1 - f;
    return frames;
}

// Each round shuffles every frame from 1 to samples-2 and appends as many as are still needed.
FrameOrder RandomFrames(int samples, int count) {
    std::mt19937 random(20261213);
    FrameOrder pass = ForwardFrames(samples, samples - 2);
    FrameOrder frames;
    while (static_cast<int>(frames.size()) < count) {
        // A fixed generator and its raw output: the same order on every platform.
        for (size_t i = pass.size() - 1; i > 0; --i)
            std::swap(pass[i], pass[random() % (i + 1)]);
        // Swapping the new pass's first frame with its last keeps a frame from playing twice in a
        // row across two passes.
        if (!frames.empty() && frames.back() == pass.front())
            std::swap(pass.front(), pass.back());
        for (int f : pass)
            if (static_cast<int>(frames.size()) < count)
                frames.push_back(f);
    }
    return frames;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double SecondsSince(double start) {
    return Now() - start;
}

ModulePlayer::ModulePlayer(std::vector<std::string> files, bool interpolate) {
    options_.file = files.front();
    options_.files = std::move(files);
    options_.interpolate = interpolate;
    options_.hashes = false;  // as play prints its frames: no hashes outside its JSON lines
}

ModulePlayer::~ModulePlayer() {
    // EndRun is called only when Open got as far as creating an object.
    if (session_ && session_->Object())
        session_->EndRun(0);
}

bool ModulePlayer::Open() {
    session_ = std::make_unique<quillstream::EvalSession>(options_);
    if (!session_->Open("qs_play_bench"))
        return false;
    session_->BeginRun(0);
    return true;
}

double ModulePlayer::Play(const FrameOrder& frames) {
    const TimeValue tpf = GetTicksPerFrame();
    const double before = session_->EvalSeconds();
    for (int f : frames) {
        // Interpolation asks for a time half a frame past sample f, so the value falls between f
        // and f+1.
        const TimeValue t = f * tpf + (options_.interpolate ? tpf / 2 : 0);
        if (!session_->Evaluate(t).built)
            return -1.0;
    }
    // Only the session's evaluation time counts, measured as the growth of its running total over
    // these frames.
    return (session_->EvalSeconds() - before) / static_cast<double>(frames.size());
}

PlainLoop::PlainLoop(const SampleTable& table) : table_(table), file_(table.samples.back().path) {
    std::uint32_t largest = 0;
    // Sample 0 is skipped because no frame order plays it.
    for (size_t i = 1; i < table.samples.size(); ++i)
        largest = std::max(largest, table.samples[i].bytes);
    // Touched now, so that no page is first faulted in while the loop is timed.
    a_.assign(largest / sizeof(float), 1.0f);
    b_.assign(largest / sizeof(float), 1.0f);
    mesh_.assign(largest / sizeof(float), 1.0f);
}

double PlainLoop::ReadCopy(const FrameOrder& frames) {
    const double start = Now();
    for (int f : frames) {
        const SampleSpan& s = table_.samples[static_cast<size_t>(f)];
        if (!file_.ReadAt(s.offset, a_.data(), s.bytes))
            return -1.0;
        std::memcpy(mesh_.data(), a_.data(), s.bytes);
    }
    return SecondsSince(start) / static_cast<double>(frames.size());
}

double PlainLoop::ReadOnly(const FrameOrder& frames) {
    const double start = Now();
    for (int f : frames) {
        const SampleSpan& s = table_.samples[static_cast<size_t>(f)];
        // Reads go straight into the mesh array with no copy, the cost of the read alone.
        if (!file_.ReadAt(s.offset, mesh_.data(), s.bytes))
            return -1.0;
    }
    return SecondsSince(start) / static_cast<double>(frames.size());
}

double PlainLoop::ReadTwoBlend(const FrameOrder& frames) {
    const double start = Now();
    for (int f : frames) {
        const SampleSpan& s = table_.samples[static_cast<size_t>(f)];
        // f+1 stays in range because the orders stop at samples-2.
        const SampleSpan& next = table_.samples[static_cast<size_t>(f) + 1];
        if (!file_.ReadAt(s.offset, a_.data(), s.bytes) ||
            !file_.ReadAt(next.offset, b_.data(), next.bytes))
            return -1.0;
        // The restrict pointers declare that the three arrays do not overlap, which lets the
        // compiler vectorize the blend.
        float* __restrict out = mesh_.data();
        const float* __restrict a = a_.data();
        const float* __restrict b = b_.data();
        const size_t n = s.bytes / sizeof(float);
        for (size_t i = 0; i < n; ++i)
            out[i] = 0.5f * a[i] + 0.5f * b[i];
    }
    return SecondsSince(start) / static_cast<double>(frames.size());
}

}  // namespace bench
