// Render builds frame after frame from a warm page cache, forward, backward and in a fixed
// random order, and interpolated ones, against the plain loops over the same samples:
//
//   ratio play_render_vs_read_copy_{250k,1m}    / pread into a reused buffer, copy  (<= 1.3)
//   ratio play_render_vs_pread_{250k,1m}        / pread straight into the mesh array (<= 1.15)
//   ratio scrub_random_vs_read_copy_{250k,1m}   random order / the same order       (<= 1.3)
//   ratio scrub_reverse_vs_read_copy_{250k,1m}  last frame to first / the same       (<= 1.3)
//   ratio play_interp_vs_read2_blend_{250k,1m}  half frames / two preads and a blend (<= 1.5)
//   ratio play_render_1m_vs_250k                per-frame cost by vertex count       (4)
//     printed beside the same figure of the read-and-copy loop: four times the bytes cost more
//     than four times the time once a 250k frame's 3 MB stays in the processor's caches and a
//     1m frame's 12 MB does not, whoever reads them.
#include <cstdio>
#include <string>

#include "Alternation.h"
#include "BenchCaches.h"
#include "PlayCases.h"
#include "PlaySides.h"

namespace bench {
namespace {

struct Steady {
    explicit Steady(const PlaySize& s) : size(s), path(DenseCachePath(s.samples, s.grid)) {}
    const PlaySize& size;
    const std::string path;
    SampleTable table;
};

std::string Named(const char* what, const PlaySize& size) {
    return std::string(what) + "_" + size.name;
}

// Render playback against the loops; both sides' medians per frame of the first, zeros when not
// run.
Measured RenderCases(Steady& s) {
    const PlaySize& size = s.size;
    const std::string names[] = {
        Named("play_render_vs_read_copy", size), Named("play_render_vs_pread", size),
        Named("scrub_random_vs_read_copy", size), Named("scrub_reverse_vs_read_copy", size)};
    bool any = false;
    for (const std::string& n : names)
        any = any || Selected(n) || Selected("play_render_1m_vs_250k");
    if (!any)
        return {};
    ModulePlayer player({s.path});
    PlainLoop loop(s.table);
    if (!player.Open() || !loop.Ok())
        return {};
    const FrameOrder forward = ForwardFrames(size.samples, size.frames);
    const FrameOrder reverse = ReverseFrames(size.samples, size.frames);
    const FrameOrder random = RandomFrames(size.samples, size.frames);
    // Warm: the file in the page cache, the mesh sized, the topology in the mesh.
    player.Play(forward);
    loop.ReadCopy(forward);

    Measured render;
    if (Selected(names[0]) || Selected("play_render_1m_vs_250k"))
        render = CompareAlternately({names[0], "<= 1.3", [&] { return player.Play(forward); },
                                     [&] { return loop.ReadCopy(forward); }});
    if (Selected(names[1]))
        CompareAlternately({names[1], "<= 1.15", [&] { return player.Play(forward); },
                            [&] { return loop.ReadOnly(forward); }});
    if (Selected(names[2]))
        CompareAlternately({names[2], "<= 1.3", [&] { return player.Play(random); },
                            [&] { return loop.ReadCopy(random); }});
    if (Selected(names[3]))
        CompareAlternately({names[3], "<= 1.3", [&] { return player.Play(reverse); },
                            [&] { return loop.ReadCopy(reverse); }});
    return render;
}

void InterpolatedCase(Steady& s) {
    const std::string name = Named("play_interp_vs_read2_blend", s.size);
    if (!Selected(name))
        return;
    ModulePlayer player({s.path}, true);
    PlainLoop loop(s.table);
    if (!player.Open() || !loop.Ok())
        return;
    const FrameOrder forward = ForwardFrames(s.size.samples, s.size.frames);
    player.Play(forward);
    loop.ReadTwoBlend(forward);
    CompareAlternately({name, "<= 1.5", [&] { return player.Play(forward); },
                        [&] { return loop.ReadTwoBlend(forward); }});
}

}  // namespace

void RunSteadyCases() {
    Measured render[2];
    for (int i = 0; i < 2; ++i) {
        Steady s(kPlaySizes[i]);
        std::string error;
        if (!ReadSampleTable(s.path, s.table, error)) {
            PrintSkip(Named("play", s.size), error);
            continue;
        }
        render[i] = RenderCases(s);
        InterpolatedCase(s);
    }
    if (render[0].playSeconds > 0 && render[1].playSeconds > 0)
        std::printf("ratio play_render_1m_vs_250k %.3f  (goal 4 within 20%%)  read_copy %.3f\n",
                    render[1].playSeconds / render[0].playSeconds,
                    render[1].baselineSeconds / render[0].baselineSeconds);
}

}  // namespace bench
