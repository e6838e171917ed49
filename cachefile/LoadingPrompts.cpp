/*
 * Maps a progress row to one of ten fixed status-line prompts. They are built once in a
 * function-local static and returned by reference, so a caller may keep the reference.
 */
#include "LoadingPrompts.h"

#include <array>

const std::wstring& LoadingPrompt(int row) {
    static const std::array<std::wstring, kLoadingPromptRows> prompts = {
        L"Quillstream - Loading: 0% [Hit ESC to Cancel]",
        L"Quillstream - Loading: 10% [Hit ESC to Cancel]",
        L"Quillstream - Loading: 20% [Hit ESC to Cancel]",
        L"Quillstream - Loading: 30% [Hit ESC to Cancel]",
        L"Quillstream - Loading: 40% [Hit ESC to Cancel]",
        L"Quillstream - Loading: 50% [Hit ESC to Cancel]",
        L"Quillstream - Loading: 60% [Hit ESC to Cancel]",
        L"Quillstream - Loading: 70% [Hit ESC to Cancel]",
        L"Quillstream - Loading: 80% [Hit ESC to Cancel]",
        L"Quillstream - Loading: 90% [Hit ESC to Cancel]",
    };
    // Out-of-range rows are clamped: -3 gives row 0's 0% prompt and 12 gives row 9's 90% prompt.
    if (row < 0)
        row = 0;
    if (row >= kLoadingPromptRows)
        row = kLoadingPromptRows - 1;
    return prompts[static_cast<size_t>(row)];
}
