// The ten status-line prompts shown while a file loads or a cache fills.
#pragma once

#include <string>

constexpr int kLoadingPromptRows = 10;

// Row 0 is "... 0% ...", row 9 is "... 90% ..."; rows outside are held to that range.
const std::wstring& LoadingPrompt(int row);
