// Module-wide state.
#include "plugin/Module.h"

#include <memory>

#include "plugin/HostReadObserver.h"
#include "plugin/ZirudadaVozaraClassDesc.h"
#include "registry/CacheRegistry.h"
#include "ui/MissingFilesDialog.h"

namespace {

HINSTANCE g_instance = nullptr;
Interface* g_editing = nullptr;
// Declared before g_registry, so it is constructed before the registry built from it and destroyed
// after it.
HostReadObserver g_readObserver;
std::unique_ptr<CacheRegistry> g_registry;

}  // namespace

void StartModule() {
    // A second start keeps the existing registry but hands it to the descriptor again.
    if (!g_registry) {
        g_registry = std::make_unique<CacheRegistry>(g_readObserver);
        g_registry->SetMissingFilesHandler(&ShowMissingFiles);
    }
    GetZirudadaVozaraDesc()->SetRegistry(g_registry.get());
}

void EndModule() {
    // The descriptor lets go first, so it is not left pointing at a destroyed registry.
    GetZirudadaVozaraDesc()->SetRegistry(nullptr);
    g_registry.reset();
}

void SetModuleInstance(HINSTANCE instance) {
    g_instance = instance;
}

HINSTANCE ModuleInstance() {
    return g_instance;
}

Interface* EditingInterface() {
    return g_editing;
}

void SetEditingInterface(Interface* ip) {
    g_editing = ip;
}
