// The plug-in module the host loads (QuillstreamReader.dll; QuillstreamReader.so here): the
// host's entry functions, marked QS_EXPORT, and the module's load entry, DllMain (both
// host/Export.h), are defined in this module's own sources, so that the linker exports them
// and nothing else.
#include "host/Export.h"
