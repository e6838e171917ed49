// The network share of the share benchmarks: a folder served by qs_slow_share at a mount point
// of its own, started here and unmounted when this goes. Where FUSE cannot be mounted (no
// /dev/fuse, no permission, the program missing) Why() says so and nothing is mounted.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <string>

namespace bench {

struct ShareStats {
    std::int64_t requests = 0;
    std::int64_t bytes = 0;
    std::int64_t largest = 0;
    int mostInFlight = 0;
};

class ShareMount {
public:
    ShareMount(const std::string& folder, double latencyMs, double mbps);
    ~ShareMount();
    ShareMount(const ShareMount&) = delete;
    ShareMount& operator=(const ShareMount&) = delete;

    bool Mounted() const { return why_.empty(); }
    const std::string& Why() const { return why_; }
    // The path on the share of `local`, a file inside the served folder.
    std::string PathOf(const std::string& local) const;

    // The requests the share has served since the last reset.
    ShareStats Stats() const;
    void ResetStats() const;

private:
    void Unmount();

    std::string folder_, mountPoint_, why_;
    pid_t server_ = -1;
};

}  // namespace bench
