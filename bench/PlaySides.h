// The two sides every playback comparison measures: the plug-in module loaded and its objects
// played as `quillstream play` plays them, and the plainest loop doing the same reads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PlainFile.h"
#include "SampleTable.h"
#include "embedding/EvalSession.h"

namespace bench {

// Sample indices in the order a round plays them.
using FrameOrder = std::vector<int>;

// Frames 1 to samples - 2 (sample 0 holds the topology, the last has nothing to blend towards),
// pass after pass until `count` frames.
FrameOrder ForwardFrames(int samples, int count);
FrameOrder ReverseFrames(int samples, int count);
// A fixed shuffle of each pass (the same every run), no frame twice in a row.
FrameOrder RandomFrames(int samples, int count);

// Objects, one per file, in one scene, played through the loaded module with render builds.
class ModulePlayer {
public:
    explicit ModulePlayer(std::vector<std::string> files, bool interpolate = false);
    ~ModulePlayer();
    // Loads the module and the files; false after printing why.
    bool Open();
    // Plays `frames` (half a frame on when interpolating); seconds per frame spent in the
    // host's calls, negative when a frame could not be built.
    double Play(const FrameOrder& frames);
    quillstream::EvalSession& Session() { return *session_; }

private:
    quillstream::EvalOptions options_;
    std::unique_ptr<quillstream::EvalSession> session_;
};

// The baseline: the samples' bytes read with one system call each into a buffer that was
// touched before timing, copied (or blended) into a mesh-sized array that was too.
class PlainLoop {
public:
    explicit PlainLoop(const SampleTable& table);
    bool Ok() const { return file_.Ok(); }

    // Seconds per frame, negative when a read failed.
    double ReadCopy(const FrameOrder& frames);
    double ReadOnly(const FrameOrder& frames);
    // Two reads (the sample and the next) and a blend half-way.
    double ReadTwoBlend(const FrameOrder& frames);

private:
    const SampleTable& table_;
    PlainFile file_;
    std::vector<float> a_, b_, mesh_;
};

// Seconds since `start` on the steady clock, as a plain number for the rounds.
double SecondsSince(double start);
double Now();

}  // namespace bench
