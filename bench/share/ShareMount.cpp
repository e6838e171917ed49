/*
 * Mounts a folder through the slow-share FUSE server in a fresh temporary directory, and takes the
 * mount down again. The constructor checks /dev/fuse and the server program, then forks the server
 * with its output sent to a log file. It then polls until the mount point's device differs from
 * that of /tmp. If the server exits early or ten seconds pass, the reason goes into why_ and
 * everything is unmounted. PathOf maps local paths into the mount, and Stats and ResetStats talk
 * to the server through a .share-stats file inside it.
 */
#include "ShareMount.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {
namespace {

// This check does not block: it is true only once the child has ended, and status then holds how
// it ended.
bool Exited(pid_t pid, int& status) {
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Returns 0 when the path cannot be stat'ed.
dev_t DeviceOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

}  // namespace

ShareMount::ShareMount(const std::string& folder, double latencyMs, double mbps) : folder_(folder) {
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        why_ = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
        return;
    }
    if (access(QS_SLOW_SHARE_PROGRAM, X_OK) != 0) {
        why_ = std::string(QS_SLOW_SHARE_PROGRAM) + " is not built";
        return;
    }
    char place[] = "/tmp/qs-share-XXXXXX";
    if (!mkdtemp(place)) {
        why_ = std::string("no mount point: ") + std::strerror(errno);
        return;
    }
    mountPoint_ = place;
    // The server's output goes to a log beside the mount point, so that its first line can explain
    // a refused mount; the log is removed in either case.
    const std::string errors = mountPoint_ + ".log";
    const std::string latency = std::to_string(latencyMs), rate = std::to_string(mbps);
    server_ = fork();
    if (server_ == 0) {
        const int log = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        execl(QS_SLOW_SHARE_PROGRAM, QS_SLOW_SHARE_PROGRAM, folder.c_str(), mountPoint_.c_str(),
              "--latency-ms", latency.c_str(), "--mbps", rate.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Mounted once the mount point is another file system; the server gone means it refused.
    const dev_t parent = DeviceOf("/tmp");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (DeviceOf(mountPoint_) == parent) {
        if (server_ < 0 || Exited(server_, status)) {
            server_ = -1;
            std::ifstream log(errors);
            std::string line;
            std::getline(log, line);
            why_ = "the share could not be mounted: " + (line.empty() ? "no reason given" : line);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            why_ = "the share was not mounted within 10 seconds";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::remove(errors.c_str());
    if (!why_.empty())
        Unmount();
}

ShareMount::~ShareMount() {
    Unmount();
}

void ShareMount::Unmount() {
    if (server_ > 0) {
        // fusermount3 ends the server's loop; a server that does not end is killed.
        const std::string command = "fusermount3 -u -z '" + mountPoint_ + "' 2>/dev/null";
        // If fusermount3 fails, the server gets SIGTERM; after that it has up to 500 waits of 10
        // ms, about 5 seconds, before SIGKILL.
        if (std::system(command.c_str()) != 0)
            kill(server_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && !Exited(server_, status); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Signal 0 only probes: success means the loop above did not reap the process, so it is
        // killed and waited for.
        if (kill(server_, 0) == 0) {
            kill(server_, SIGKILL);
            waitpid(server_, &status, 0);
        }
        server_ = -1;
    }
    if (!mountPoint_.empty())
        rmdir(mountPoint_.c_str());
    mountPoint_.clear();
}

std::string ShareMount::PathOf(const std::string& local) const {
    // Paths outside the folder come back unchanged; for example, with folder /data, the path
    // /data/a.qs becomes the mount point followed by /a.qs.
    if (local.compare(0, folder_.size(), folder_) != 0)
        return local;
    return mountPoint_ + local.substr(folder_.size());
}

ShareStats ShareMount::Stats() const {
    ShareStats s;
    std::ifstream in(mountPoint_ + "/.share-stats");
    std::string key;
    std::int64_t value = 0;
    // The file holds pairs of a key and a value, and unrecognised keys are ignored.
    while (in >> key >> value) {
        if (key == "requests")
            s.requests = value;
        else if (key == "bytes")
            s.bytes = value;
        else if (key == "largest")
            s.largest = value;
        else if (key == "most_in_flight")
            s.mostInFlight = static_cast<int>(value);
    }
    return s;
}

void ShareMount::ResetStats() const {
    std::ofstream(mountPoint_ + "/.share-stats") << "reset\n";
}

}  // namespace bench
