// The Missing Files dialog (template 198): after a scene was opened or merged, the cache files
// its objects could not open, each path once.
#pragma once

#include "host/Dialog.h"
#include "ui/ResourceIds.h"

class CacheRegistry;

// Marks every record whose path an earlier record already has (case-sensitive), shows the
// paths modally on the host's main window, and empties the registry's list once it closes.
// The registry's handler of the end of a scene open or merge.
void ShowMissingFiles(CacheRegistry& registry);
