// The host's notification table.
#include "Notify.h"

#include <algorithm>
#include <vector>

namespace {

struct Registration {
    NOTIFYPROC proc;
    void* param;
    int code;
    bool operator==(const Registration&) const = default;
};

// Never destroyed: registrations are removed by objects that may themselves be destroyed at
// exit (a registry a module or program keeps), in whatever order the statics of the modules go.
std::vector<Registration>& Registrations() {
    static auto* table = new std::vector<Registration>();
    return *table;
}

}  // namespace

int RegisterNotification(NOTIFYPROC proc, void* param, int code) {
    Registration r{proc, param, code};
    auto& table = Registrations();
    if (std::find(table.begin(), table.end(), r) == table.end())
        table.push_back(r);
    return 1;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code) {
    auto& table = Registrations();
    auto it = std::find(table.begin(), table.end(), Registration{proc, param, code});
    if (it == table.end())
        return 0;
    table.erase(it);
    return 1;
}

void BroadcastNotification(int code, void* callParam) {
    // Callbacks may register or unregister others while we run: work on a copy and skip
    // those that have left the table meanwhile.
    std::vector<Registration> snapshot = Registrations();
    for (const Registration& r : snapshot) {
        if (r.code != code)
            continue;
        auto& table = Registrations();
        if (std::find(table.begin(), table.end(), r) == table.end())
            continue;
        NotifyInfo info{code, callParam};
        r.proc(r.param, &info);
    }
}
