// A cache written as one file per frame, played forward from a warm page cache, against a loop
// that opens each frame's file, reads its sample, closes it and copies the bytes:
//
//   ratio multifile_vs_open_read_copy_250k   (<= 1.3)
#include <cstring>
#include <string>
#include <vector>

#include "Alternation.h"
#include "BenchCaches.h"
#include "PlainFile.h"
#include "PlayCases.h"
#include "PlaySides.h"

namespace bench {
namespace {

// Each frame pays for its own open, read and close, then a copy into a mesh-sized array. Both
// buffers are sized to the largest sample in the table, so any frame's read fits.
class OpenReadCopyLoop {
public:
    explicit OpenReadCopyLoop(const SampleTable& table) : table_(table) {
        std::uint32_t largest = 0;
        for (const SampleSpan& s : table.samples)
            largest = std::max(largest, s.bytes);
        // Filled now, so that no page is first faulted in while the loop is timed.
        buffer_.assign(largest, 1);
        mesh_.assign(largest, 1);
    }
    double Round(const FrameOrder& frames) {
        const double start = Now();
        for (int f : frames) {
            const SampleSpan& s = table_.samples[static_cast<size_t>(f)];
            {
                PlainFile file(s.path);
                if (!file.Ok() || !file.ReadAt(s.offset, buffer_.data(), s.bytes))
                    return -1.0;
            }
            std::memcpy(mesh_.data(), buffer_.data(), s.bytes);
        }
        // Average seconds per frame; -1 as soon as any open or read fails.
        return SecondsSince(start) / static_cast<double>(frames.size());
    }

private:
    const SampleTable& table_;
    std::vector<unsigned char> buffer_, mesh_;
};

}  // namespace

void RunFrameFileCases() {
    const std::string name = "multifile_vs_open_read_copy_250k";
    if (!Selected(name))
        return;
    const PlaySize& size = kPlaySizes[0];
    const std::string path = FrameFileSetPath(size.samples, size.grid);
    SampleTable table;
    std::string error;
    if (!ReadSampleTable(path, table, error)) {
        PrintSkip(name, error);
        return;
    }
    ModulePlayer player({path});
    OpenReadCopyLoop loop(table);
    if (!player.Open())
        return;
    // With 40 samples and 38 frames this is frames 1 to 38 once.
    const FrameOrder forward = ForwardFrames(size.samples, size.frames);
    // One untimed pass on each side puts the frame files in the page cache first.
    player.Play(forward);
    loop.Round(forward);
    CompareAlternately({name, "<= 1.3", [&] { return player.Play(forward); },
                        [&] { return loop.Round(forward); }});
}

}  // namespace bench
