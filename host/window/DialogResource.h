// A dialog template read from its compiled resource (the extended template a DIALOGEX statement
// compiles to): the dialog's caption and size and each control's class, style, id, text and
// place, as the window system builds the dialog from them. Untrusted bytes: every field is read
// through the checked reader, and a fault names what was wrong.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/Dialog.h"

enum class DialogFault : std::uint8_t {
    None,
    Truncated,     // a field runs past the end of the resource
    NotExtended,   // not an extended template (version 1, signature 0xFFFF)
    UnknownClass,  // a control of a class the window system does not have
};

const char* DialogFaultName(DialogFault fault);

// The template and the texts it points at; neither copied nor moved, so the pointers hold.
struct DialogResource {
    DialogResource() = default;
    DialogResource(const DialogResource&) = delete;
    DialogResource& operator=(const DialogResource&) = delete;

    DialogTemplate tmpl{};
    DWORD style = 0;
    std::wstring caption;
    std::wstring font;
    std::vector<std::wstring> texts;  // one per control
    std::vector<ControlTemplate> controls;
};

// Reads the template of resource `id` from its bytes; null and the fault when they are not a
// sound template.
std::unique_ptr<DialogResource> ReadDialogResource(std::span<const std::uint8_t> bytes, int id,
                                                   DialogFault& fault);

// Forgets the templates read from the module's binary (its windows have closed; another binary
// may load at the same address).
void ForgetModuleTemplates(HINSTANCE module);
