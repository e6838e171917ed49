// The module's dialog resources: every rollout, modal dialog and panel the library shows, as
// templates the host builds windows from. Each template is defined beside the procedure that
// drives it; this table hands them all to the host when the module initialises.
#pragma once

#include "host/Dialog.h"

void RegisterModuleDialogs(HINSTANCE module);
void UnregisterModuleDialogs(HINSTANCE module);
