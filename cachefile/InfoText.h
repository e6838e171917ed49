// The texts of a file's 448-byte information block (artist, project, mesh name, notes), each
// read within its own field: a full field has no terminator and is never read past.
#pragma once

#include <string>

#include "Format.h"

enum class InfoField { Artist, Project, MeshName, Notes };

// The field as wide text, empty when it does not convert from UTF-8 or when its wide form and
// terminator do not fit `units` UTF-16 code units (32 for the short fields, 320 for notes).
std::wstring InfoText(const hmf::InfoBlock& info, InfoField field);
// The buffer size, in UTF-16 code units, that a field's text is held in.
size_t InfoTextUnits(InfoField field);
