// Playback from a network share (qs_slow_share: a delay per read request and a bandwidth all
// requests share), at 2 ms and at 0.5 ms a request, against plain reads through the same share:
//
//   ratio share_play_vs_share_read_250k_<latency>          forward playback / one sequential
//                                                          read of the same bytes       (<= 1.2)
//   ratio share_scrub_random_vs_share_pread_250k_<latency> random order / one plain read per
//                                                          sample                       (<= 1.2)
//   ratio share_first_frame_vs_share_read_250k_<latency>   load to first mesh / the header, the
//                                                          records and the first block  (<= 1.5)
//   ratio farm_8_vs_share_read_<latency>                   eight `quillstream play` processes,
//                                                          an eighth of the frames each / one
//                                                          process reading the whole file (<= 1.2)
//   memory share_readahead_peak_<latency>                  the most bytes the share delivered
//                                                          beyond the sample being played
//   ratio share_dd_vs_share_read_<latency>                 `dd` reading the whole file through
//                                                          the share / this program's plain
//                                                          read of it: the floor checked from
//                                                          outside                    (about 1)
//
// Before every round the share's file is dropped from the page cache, as a file opened again on
// a network client is; the share's own counts (requests, their largest size, how many were in
// flight at once) are printed after each case. Where FUSE cannot be mounted the cases print a
// `skip` line saying why.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Alternation.h"
#include "BenchCaches.h"
#include "PlainFile.h"
#include "PlayCases.h"
#include "PlaySides.h"
#include "cachefile/CacheHolder.h"
#include "share/ShareMount.h"

namespace bench {
namespace {

constexpr double kMbps = 400.0;
constexpr int kFarmNodes = 8;

struct Latency {
    const char* name;
    double ms;
};
constexpr Latency kLatencies[] = {{"2ms", 2.0}, {"0.5ms", 0.5}};

// The same table with its paths on the share.
SampleTable OnShare(const SampleTable& local, const ShareMount& share) {
    SampleTable t = local;
    for (SampleSpan& s : t.samples)
        s.path = share.PathOf(s.path);
    return t;
}

// Bytes `begin` to `end` of `path` read in order in large requests; seconds, negative on failure.
double ReadRange(const std::string& path, std::uint64_t begin, std::uint64_t end) {
    PlainFile file(path);
    static std::vector<unsigned char> buffer(4u << 20, 1);
    const double start = Now();
    for (std::uint64_t at = begin; at < end; at += buffer.size()) {
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(buffer.size(), end - at));
        if (!file.ReadAt(at, buffer.data(), n))
            return -1.0;
    }
    return SecondsSince(start);
}

// One read of the bytes from the first sample's block to the end of the last one's: the share's
// floor for playing those samples in order. Seconds per sample.
double SequentialRead(const SampleTable& table, const FrameOrder& frames) {
    const auto [lo, hi] = std::minmax_element(frames.begin(), frames.end());
    const SampleSpan &first = table.samples[*lo], &last = table.samples[*hi];
    const double seconds = ReadRange(first.path, first.offset, last.offset + last.bytes);
    return seconds < 0.0 ? seconds : seconds / static_cast<double>(frames.size());
}

// `quillstream play` over frames [from, to] of `path`, started without waiting.
pid_t StartNode(const std::string& path, int from, int to) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string a = std::to_string(from), b = std::to_string(to);
        execl(QS_QUILLSTREAM_PROGRAM, QS_QUILLSTREAM_PROGRAM, "play", path.c_str(), "--from",
              a.c_str(), "--to", b.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Eight render nodes, each its own eighth of the frames: the seconds until the last is done.
double Farm(const std::string& path, int samples) {
    const double start = Now();
    std::vector<pid_t> nodes;
    for (int n = 0; n < kFarmNodes; ++n)
        nodes.push_back(
            StartNode(path, samples * n / kFarmNodes, samples * (n + 1) / kFarmNodes - 1));
    bool ok = true;
    for (pid_t pid : nodes) {
        int status = 0;
        ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok ? SecondsSince(start) : -1.0;
}

double WholeFile(const std::string& path) {
    return ReadRange(path, 0, PlainFile(path).Size());
}

// The whole file read by another program (`dd`, 4 MB a read) as anyone would read it from the
// share: seconds, negative when it could not be run.
double OutsideRead(const std::string& path) {
    const double start = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string in = "if=" + path;
        execlp("dd", "dd", in.c_str(), "of=/dev/null", "bs=4M", "status=none",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const bool ok =
        pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ok ? SecondsSince(start) : -1.0;
}

void PrintShareCounts(const std::string& name, const ShareStats& s) {
    std::printf("  share %s: %lld requests, largest %lld bytes, at most %d in flight\n",
                name.c_str(), static_cast<long long>(s.requests), static_cast<long long>(s.largest),
                s.mostInFlight);
    std::fflush(stdout);
}

// The most bytes the share had delivered beyond the end of the sample just played, frame by
// frame through a forward pass from a dropped cache.
std::int64_t ReadAheadPeak(ModulePlayer& player, const SampleTable& table, const ShareMount& share,
                           const std::string& path, const FrameOrder& frames) {
    // The first frame's sample is the one the player holds already.
    player.Play({frames.front()});
    EvictFromPageCache(path);
    share.ResetStats();
    std::int64_t peak = 0, needed = 0;
    for (int f : std::vector<int>(frames.begin() + 1, frames.end())) {
        if (player.Play({f}) < 0.0)
            return -1;
        needed += table.samples[f].bytes;
        peak = std::max(peak, share.Stats().bytes - needed);
    }
    return peak;
}

void RunAtLatency(const Latency& latency, const std::string& localPath, const SampleTable& local) {
    const std::string at = std::string("_") + latency.name;
    const std::string play = "share_play_vs_share_read_250k" + at;
    const std::string scrub = "share_scrub_random_vs_share_pread_250k" + at;
    const std::string first = "share_first_frame_vs_share_read_250k" + at;
    const std::string farm = "farm_8_vs_share_read" + at;
    const std::string peak = "share_readahead_peak" + at;
    const std::string outside = "share_dd_vs_share_read" + at;
    if (!Selected(play) && !Selected(scrub) && !Selected(first) && !Selected(farm) &&
        !Selected(peak) && !Selected(outside))
        return;
    ShareMount share(DataDir(), latency.ms, kMbps);
    if (!share.Mounted()) {
        for (const std::string& name : {play, scrub, first, farm, peak, outside})
            PrintSkip(name, share.Why());
        return;
    }
    const std::string path = share.PathOf(localPath);
    const SampleTable table = OnShare(local, share);
    const int samples = static_cast<int>(table.samples.size());
    // Each round starts from a dropped cache: what a node sees opening the file.
    auto dropped = [&](const Round& round) { return AfterDropping(path, round); };

    if (Selected(play) || Selected(scrub) || Selected(peak)) {
        ModulePlayer player({path});
        PlainLoop loop(table);
        if (!player.Open() || !loop.Ok())
            return;
        player.Play({1});
        const FrameOrder forward = ForwardFrames(samples, samples - 2);
        const FrameOrder random = RandomFrames(samples, samples - 2);
        if (Selected(play)) {
            share.ResetStats();
            CompareAlternately(
                {play, "<= 1.2", [&] { return dropped([&] { return player.Play(forward); }); },
                 [&] { return dropped([&] { return SequentialRead(table, forward); }); }},
                5);
            PrintShareCounts(play, share.Stats());
        }
        if (Selected(scrub)) {
            share.ResetStats();
            CompareAlternately(
                {scrub, "<= 1.2", [&] { return dropped([&] { return player.Play(random); }); },
                 [&] { return dropped([&] { return loop.ReadCopy(random); }); }},
                5);
            PrintShareCounts(scrub, share.Stats());
        }
        if (Selected(peak)) {
            const std::int64_t bytes = ReadAheadPeak(player, table, share, path, forward);
            // What the player may ask for: two samples with their records, or its budget, and
            // the mount's own read-ahead window beyond (whole pages around each request).
            const std::uint64_t asked =
                std::min(CacheHolder::ReadAheadBudget(),
                         2 * (hmf::kRecordSize + std::uint64_t{table.samples[1].bytes}));
            const std::string budget =
                "<= 2 samples or the budget, with their records, and the mount's window (" +
                std::to_string(asked + 128 * 1024) + " bytes)";
            if (bytes < 0)
                PrintSkip(peak, "a frame of the forward pass could not be built");
            else
                PrintMemory(peak, static_cast<double>(bytes), budget);
        }
    }
    if (Selected(first)) {
        share.ResetStats();
        CompareAlternately(
            {first, "<= 1.5", [&] { return dropped([&] { return ModuleFirstFrame(path); }); },
             [&] { return dropped([&] { return PlainFirstFrame(table); }); }},
            5);
        PrintShareCounts(first, share.Stats());
    }
    if (Selected(farm)) {
        share.ResetStats();
        CompareAlternately(
            {farm, "<= 1.2", [&] { return dropped([&] { return Farm(path, samples); }); },
             [&] { return dropped([&] { return WholeFile(path); }); }},
            5);
        PrintShareCounts(farm, share.Stats());
    }
    // The baselines' floor checked from outside: another program reading the whole file through
    // the mounted share takes what this one's plain read takes.
    if (Selected(outside)) {
        CompareAlternately(
            {outside, "about 1", [&] { return dropped([&] { return OutsideRead(path); }); },
             [&] { return dropped([&] { return WholeFile(path); }); }},
            5);
    }
}

}  // namespace

void RunShareCases() {
    const PlaySize& size = kPlaySizes[0];
    const std::string path = DenseCachePath(size.samples, size.grid);
    SampleTable table;
    std::string error;
    if (!ReadSampleTable(path, table, error)) {
        PrintSkip("share", error);
        return;
    }
    for (const Latency& latency : kLatencies)
        RunAtLatency(latency, path, table);
}

}  // namespace bench
