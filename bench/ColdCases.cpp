// Forward playback of a file the page cache does not hold (dropped before each round, and
// checked with mincore to be gone), against a forward read-and-copy loop over the same bytes of
// the same dropped file:
//
//   ratio cold_play_vs_cold_read_250k   (<= 1.1)
//
// Where the file cannot be dropped (another process holding it mapped, a system without the
// call) the case prints a `skip` line saying why.
#include <string>

#include "Alternation.h"
#include "BenchCaches.h"
#include "PlainFile.h"
#include "PlayCases.h"
#include "PlaySides.h"

namespace bench {

void RunColdCases() {
    const std::string name = "cold_play_vs_cold_read_250k";
    if (!Selected(name))
        return;
    const PlaySize& size = kPlaySizes[0];
    const std::string path = DenseCachePath(size.samples, size.grid);
    SampleTable table;
    std::string error;
    if (!ReadSampleTable(path, table, error)) {
        PrintSkip(name, error);
        return;
    }
    const std::string why = EvictFromPageCache(path);
    if (!why.empty()) {
        PrintSkip(name, path + " cannot be dropped from the page cache: " + why);
        return;
    }
    ModulePlayer player({path});
    PlainLoop loop(table);
    if (!player.Open() || !loop.Ok())
        return;
    const FrameOrder forward = ForwardFrames(size.samples, size.samples - 2);
    // The mesh sized and the topology in it, as a scene shows its first frame before it plays.
    player.Play({1});
    // Each round reads the whole file from the disk: five are enough to judge, and cost less.
    CompareAlternately(
        {name, "<= 1.1", [&] { return AfterDropping(path, [&] { return player.Play(forward); }); },
         [&] { return AfterDropping(path, [&] { return loop.ReadCopy(forward); }); }},
        5);
}

}  // namespace bench
