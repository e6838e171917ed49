#include "ui/DialogResources.h"

#include <vector>

#include "ui/AboutRollout.h"
#include "ui/MissingFilesDialog.h"
#include "ui/SupportDialog.h"

namespace {

// Copies of the templates (each a few pointers); the control tables they point at are the
// constant data of the files that define them.
std::vector<DialogTemplate>& Table() {
    static std::vector<DialogTemplate> table;
    return table;
}

}  // namespace

void RegisterModuleDialogs(HINSTANCE module) {
    Table() = {
        // One line per template, added with the procedure that drives it.
        // clang-format off
        kAboutRolloutTemplate,
        kSupportDialogTemplate,
        kMissingFilesTemplate,
        // clang-format on
    };
    RegisterDialogResources(module, Table().data(), Table().size());
}

void UnregisterModuleDialogs(HINSTANCE module) {
    UnregisterDialogResources(module);
    Table().clear();
}
