// The open dialog for a cache file: it starts in the folder of the file chosen last (the
// host's import folder at first), opens where the user left it for the same object, and shows
// the summary of the selected file in its panel.
#pragma once

#include <string>

// The folder the next open dialog starts in: what stands before the file name of `path`,
// without the separator that ends it, except that a root keeps it ("C:\", "/").
std::wstring FolderOfChosenFile(const std::wstring& path);

// Tests only: the library forgets the folder chosen last, as when it is loaded.
void ForgetOpenFolderForTesting();
