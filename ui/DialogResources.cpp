#include "ui/DialogResources.h"

#include <vector>

#include "ui/AboutRollout.h"
#include "ui/AdaptiveRollout.h"
#include "ui/CacheRollout.h"
#include "ui/FileSummaryPanel.h"
#include "ui/FillFlushDialog.h"
#include "ui/MissingFilesDialog.h"
#include "ui/ParamRollout.h"
#include "ui/StatsRollout.h"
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
        kParametersRolloutTemplate,
        kAdaptiveRolloutTemplate,
        kCacheRolloutTemplate,
        kStatisticsRolloutTemplate,
        kFileSummaryTemplate,
        kFillCacheTemplate,
        kFlushCacheTemplate,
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
