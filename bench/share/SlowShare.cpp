// A network share on this machine: serves a folder read-only through FUSE with a delay per read
// request and a bandwidth all requests share, so that playback can be measured as a render node
// or an artist reads a cache from a file server.
//
//   qs_slow_share FOLDER MOUNTPOINT [--latency-ms MS] [--mbps MBPS] [--readahead-kb KB]
//
// The model: a request (a read, or an open) is answered once its delay has passed and the link
// has carried its bytes; requests in flight wait out their delays side by side and queue for
// the link one after the other (MBPS is megabytes a second). The kernel caches what was read while the file stays open
// and drops it when the file is opened again (close-to-open, as a network file system's client
// does), and reads ahead KB (128 by default, a network client's usual default) after sequential
// reads; up to 64 requests are in flight at once. The mount's root holds a file `.share-stats`
// beside the folder's files: the requests served so far (count, bytes, largest, most in flight at
// once); writing to it resets them.
//
// Runs in the foreground until unmounted (`fusermount3 -u MOUNTPOINT`) or interrupted.
#define FUSE_USE_VERSION 31

#include <fuse3/fuse.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kStatsName[] = ".share-stats";
// Requests a reader may have in flight at once, and the threads that serve them side by side.
constexpr unsigned kRequestSlots = 64;

struct Settings {
    std::string folder;
    double latencySeconds = 0.002;
    double bytesPerSecond = 400e6;
    unsigned readaheadBytes = 128 * 1024;
};
Settings g_settings;

// The link: when it is next free, and what it has carried.
struct Link {
    std::mutex mutex;
    Clock::time_point freeAt{};
    long long requests = 0;
    long long bytes = 0;
    long long largest = 0;
    int inFlight = 0;
    int mostInFlight = 0;
};
Link g_link;

std::string SourcePath(const char* path) {
    return g_settings.folder + path;
}
bool IsStats(const char* path) {
    return std::strcmp(path + 1, kStatsName) == 0;
}

std::string StatsText() {
    std::lock_guard<std::mutex> lock(g_link.mutex);
    char text[256];
    std::snprintf(text, sizeof text, "requests %lld\nbytes %lld\nlargest %lld\nmost_in_flight %d\n",
                  g_link.requests, g_link.bytes, g_link.largest, g_link.mostInFlight);
    return text;
}

// Waits as the share would before the bytes of one request arrive.
void Deliver(std::size_t bytes) {
    Clock::time_point done;
    {
        std::lock_guard<std::mutex> lock(g_link.mutex);
        const auto now = Clock::now();
        const auto arrived = now + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(g_settings.latencySeconds));
        const auto start = std::max(arrived, g_link.freeAt);
        done = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                           static_cast<double>(bytes) / g_settings.bytesPerSecond));
        g_link.freeAt = done;
        ++g_link.requests;
        g_link.bytes += static_cast<long long>(bytes);
        g_link.largest = std::max<long long>(g_link.largest, static_cast<long long>(bytes));
        g_link.mostInFlight = std::max(g_link.mostInFlight, ++g_link.inFlight);
    }
    std::this_thread::sleep_until(done);
    std::lock_guard<std::mutex> lock(g_link.mutex);
    --g_link.inFlight;
}

void* Init(fuse_conn_info* conn, fuse_config* cfg) {
    conn->max_readahead = g_settings.readaheadBytes;
    // As many requests in flight as a network client keeps (an NFS client over TCP takes 64
    // request slots and more): FUSE's own default of 12, with the kernel skipping read-ahead
    // once 9 are queued, would make the share the limit rather than its latency and bandwidth.
    conn->max_background = kRequestSlots;
    conn->congestion_threshold = kRequestSlots * 3 / 4;
    // Cached pages are dropped at each open; attributes are asked for again after a second.
    cfg->kernel_cache = 0;
    cfg->attr_timeout = 1.0;
    cfg->entry_timeout = 1.0;
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
    if (IsStats(path)) {
        std::memset(st, 0, sizeof *st);
        st->st_mode = S_IFREG | 0644;
        st->st_nlink = 1;
        st->st_size = 4096;
        return 0;
    }
    return lstat(SourcePath(path).c_str(), st) == 0 ? 0 : -errno;
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    DIR* dir = opendir(SourcePath(path).c_str());
    if (!dir)
        return -errno;
    while (dirent* e = readdir(dir))
        fill(buf, e->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    closedir(dir);
    if (std::strcmp(path, "/") == 0)
        fill(buf, kStatsName, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    if (IsStats(path)) {
        fi->direct_io = 1;
        if ((fi->flags & O_ACCMODE) != O_RDONLY) {
            std::lock_guard<std::mutex> lock(g_link.mutex);
            g_link.requests = g_link.bytes = g_link.largest = 0;
            g_link.mostInFlight = 0;
        }
        return 0;
    }
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int fd = open(SourcePath(path).c_str(), O_RDONLY);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<std::uint64_t>(fd);
    // An open asks the server too (whether the file changed since it was last read).
    Deliver(0);
    return 0;
}

int Read(const char* path, char* buf, std::size_t size, off_t offset, fuse_file_info* fi) {
    if (IsStats(path)) {
        const std::string text = StatsText();
        if (offset >= static_cast<off_t>(text.size()))
            return 0;
        const std::size_t n = std::min(size, text.size() - static_cast<std::size_t>(offset));
        std::memcpy(buf, text.data() + offset, n);
        return static_cast<int>(n);
    }
    const ssize_t n = pread(static_cast<int>(fi->fh), buf, size, offset);
    if (n < 0)
        return -errno;
    Deliver(static_cast<std::size_t>(n));
    return static_cast<int>(n);
}

int Write(const char* path, const char*, std::size_t size, off_t, fuse_file_info*) {
    return IsStats(path) ? static_cast<int>(size) : -EROFS;
}

int Truncate(const char* path, off_t, fuse_file_info*) {
    return IsStats(path) ? 0 : -EROFS;
}

int Release(const char* path, fuse_file_info* fi) {
    if (!IsStats(path))
        close(static_cast<int>(fi->fh));
    return 0;
}

[[noreturn]] void Usage() {
    std::fprintf(stderr,
                 "usage: qs_slow_share FOLDER MOUNTPOINT [--latency-ms MS] [--mbps MBPS] "
                 "[--readahead-kb KB]\n");
    std::exit(2);
}

double Number(const char* option, const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (!*text || *end || !(value >= 0.0) || value > 1e9) {
        std::fprintf(stderr, "qs_slow_share: %s needs a number, not '%s'\n", option, text);
        std::exit(2);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> places;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--latency-ms" && i + 1 < argc)
            g_settings.latencySeconds = Number("--latency-ms", argv[++i]) / 1000.0;
        else if (arg == "--mbps" && i + 1 < argc)
            g_settings.bytesPerSecond = std::max(1e3, Number("--mbps", argv[++i]) * 1e6);
        else if (arg == "--readahead-kb" && i + 1 < argc)
            g_settings.readaheadBytes =
                static_cast<unsigned>(Number("--readahead-kb", argv[++i])) * 1024;
        else if (!arg.empty() && arg[0] != '-')
            places.push_back(arg);
        else
            Usage();
    }
    if (places.size() != 2)
        Usage();
    char* folder = realpath(places[0].c_str(), nullptr);
    if (!folder) {
        std::fprintf(stderr, "qs_slow_share: %s: %s\n", places[0].c_str(), std::strerror(errno));
        return 1;
    }
    g_settings.folder = folder;
    std::free(folder);

    fuse_operations ops{};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.truncate = Truncate;
    ops.release = Release;
    // Foreground, several threads (requests wait side by side), the mount point last.
    const std::string threads = "max_threads=" + std::to_string(kRequestSlots);
    std::vector<std::string> args = {argv[0], "-f",    "-o",     "fsname=qs_slow_share",
                                     "-o",    threads, places[1]};
    std::vector<char*> fuseArgv;
    for (std::string& a : args)
        fuseArgv.push_back(a.data());
    return fuse_main(static_cast<int>(fuseArgv.size()), fuseArgv.data(), &ops, nullptr);
}
