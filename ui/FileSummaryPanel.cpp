// The open dialog's summary panel.
#include "ui/FileSummaryPanel.h"

#include "cachefile/FileSummary.h"
#include "ui/ResourceIds.h"

void ShowFileSummary(HWND panel, const std::wstring& path) {
    const FileSummaryTexts texts = ReadFileSummary(path);
    // Each control id is paired with a reference to its text in `texts`, which lives until the
    // function returns, so no string is copied; all seven controls are set in one loop.
    const struct {
        int id;
        const std::wstring& text;
    } fields[] = {
        {IDC_SUMMARY_MESH_NAME, texts.meshName}, {IDC_SUMMARY_ARTIST, texts.artist},
        {IDC_SUMMARY_PROJECT, texts.project},    {IDC_SUMMARY_NOTES, texts.notes},
        {IDC_SUMMARY_FRAMES, texts.frames},      {IDC_SUMMARY_SIZE, texts.size},
        {IDC_SUMMARY_VERSION, texts.version},
    };
    for (const auto& field : fields)
        SetDlgItemTextW(panel, field.id, field.text.c_str());
}
