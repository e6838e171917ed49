// The summary panel of the open dialog: frames, size, version and the information texts of
// the file selected in it.
#pragma once

#include <string>

#include "host/Dialog.h"

// Fills the panel for the file at `path`; an empty path or a file that cannot be opened
// empties every field.
void ShowFileSummary(HWND panel, const std::wstring& path);
