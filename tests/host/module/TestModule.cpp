// A minimal plug-in module for the module-loading tests: one exported function, one that must
// stay hidden.
#include "host/Export.h"

int QsTestModuleHidden() { return 7; }

QS_EXPORT int QsTestModuleAnswer() { return 35 + QsTestModuleHidden(); }
