// Module-wide state.
#include "plugin/Module.h"

namespace {

HINSTANCE g_instance = nullptr;
Interface* g_editing = nullptr;

}  // namespace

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
