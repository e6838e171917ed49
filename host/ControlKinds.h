// What kind of control a dialog's control is, from its window class and style: one rule for the
// headless window system reading a template and the Windows one asking a real window. Classes
// are the system's (by name, or by the number a template may give instead) and the host's own
// spinner and the rich edit it uses.
#pragma once

#include <cstdint>
#include <string>

#include "Dialog.h"

// A button's kind from its style's type bits; three-state boxes are check boxes.
ControlKind ButtonKindOfStyle(DWORD style);

// The kind of a control of class number `atom` (0x0080 Button to 0x0085 ComboBox); false for a
// number the window system does not know.
bool ControlKindOfClassAtom(std::uint16_t atom, DWORD style, ControlKind& kind);
// The same by class name, compared without regard to case; false for a class it does not know.
bool ControlKindOfClassName(const std::wstring& name, DWORD style, ControlKind& kind);
