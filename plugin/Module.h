// Module-wide state of the plug-in: its instance handle (known once the load entry ran), the
// class descriptor, and the host interface of the object whose parameters are being edited.
#pragma once

#include "host/WinTypes.h"

class Interface;

HINSTANCE ModuleInstance();
// Set by the load entry on every call.
void SetModuleInstance(HINSTANCE instance);

// The host interface passed to the current BeginEditParams; null while no object's
// parameters are being edited.
Interface* EditingInterface();
void SetEditingInterface(Interface* ip);
