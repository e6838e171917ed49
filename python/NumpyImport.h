// NumPy for the module's arrays. An interpreter of the same version as the one the module was
// built for (pyenv's Python 3.11 beside Debian's, say) may have no NumPy of its own: it is then
// given the build interpreter's NumPy, which is built for the same interpreter ABI, and nothing
// else from that folder.
#pragma once

namespace qspy {

// Imports numpy, from the build interpreter's folder when this interpreter has none; raises
// ImportError saying so when neither is there.
void ImportNumpy();

}  // namespace qspy
