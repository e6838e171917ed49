// The modules' dialog templates as the host reads them: from a module's binary by its instance
// handle (read once and kept until the module's windows close), or from a stand-in module's
// table. The same on both backends: the Windows one reads them to tell which template a window
// was built from.
#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "host/ModuleResources.h"
#include "host/core/UserInput.h"
#include "host/platform/ResourceFile.h"
#include "host/window/DialogResource.h"

namespace {

struct ModuleResources {
    HINSTANCE module;
    const DialogTemplate* templates;
    std::size_t count;
};

std::vector<ModuleResources>& Resources() {
    static std::vector<ModuleResources> resources;
    return resources;
}

// Templates read from modules' binaries, by module and id: read once, kept until the module's
// windows close.
std::map<std::pair<HINSTANCE, int>, std::unique_ptr<DialogResource>>& ReadTemplates() {
    static std::map<std::pair<HINSTANCE, int>, std::unique_ptr<DialogResource>> templates;
    return templates;
}

const DialogTemplate* ReadModuleTemplate(HINSTANCE module, int id) {
    auto& read = ReadTemplates();
    const auto key = std::make_pair(module, id);
    if (auto it = read.find(key); it != read.end())
        return &it->second->tmpl;
    if (id < 0 || id > 0xFFFF)
        return nullptr;
    const std::span<const std::uint8_t> bytes =
        platform::ModuleResource(module, kResourceTypeDialog, static_cast<std::uint16_t>(id));
    if (bytes.empty())
        return nullptr;
    DialogFault fault = DialogFault::None;
    std::unique_ptr<DialogResource> parsed = ReadDialogResource(bytes, id, fault);
    if (!parsed)
        return nullptr;
    return &(read[key] = std::move(parsed))->tmpl;
}

}  // namespace

void ForgetModuleTemplates(HINSTANCE module) {
    auto& read = ReadTemplates();
    for (auto it = read.begin(); it != read.end();)
        it = it->first.first == module ? read.erase(it) : std::next(it);
}

void RegisterDialogResources(HINSTANCE module, const DialogTemplate* templates, std::size_t count) {
    auto& all = Resources();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const ModuleResources& r) { return r.module == module; }),
              all.end());
    all.push_back({module, templates, templates ? count : 0});
}

void UnregisterDialogResources(HINSTANCE module) {
    CloseModuleWindows(module);
    auto& all = Resources();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const ModuleResources& r) { return r.module == module; }),
              all.end());
}

const DialogTemplate* FindDialogResource(HINSTANCE module, int id) {
    for (const ModuleResources& r : Resources()) {
        if (r.module != module)
            continue;
        for (std::size_t i = 0; i < r.count; ++i)
            if (r.templates[i].id == id)
                return &r.templates[i];
        return nullptr;
    }
    return ReadModuleTemplate(module, id);
}
