// Module-wide state of the plug-in: its instance handle (known once the load entry ran), the
// cache registry made at its start, and the host interface of the object whose parameters are
// being edited.
#pragma once

#include "host/WinTypes.h"

class Interface;

// The module's start (LibInitialize): makes the cache registry, whose reads report through the
// host, and hands it to the class descriptor; a second start changes nothing. Its end
// (LibShutdown) takes the registry from the descriptor and destroys it. Programs that link
// the plug-in's code in run them as the module would.
void StartModule();
void EndModule();

HINSTANCE ModuleInstance();
// Set by the load entry on every call.
void SetModuleInstance(HINSTANCE instance);

// The host interface passed to the current BeginEditParams; null while no object's
// parameters are being edited.
Interface* EditingInterface();
void SetEditingInterface(Interface* ip);
