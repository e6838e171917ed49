// NumPy for the module's arrays: the running interpreter's own. The module never brings another
// interpreter's NumPy into it, so that `import numpy` means for the caller what it meant before.
#pragma once

namespace qspy {

// Imports numpy; raises ImportError saying which NumPy the module needs when there is none.
void ImportNumpy();

}  // namespace qspy
