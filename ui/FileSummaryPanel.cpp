// The open dialog's summary panel.
#include "ui/FileSummaryPanel.h"

#include <iterator>

#include "cachefile/FileSummary.h"
#include "ui/ResourceIds.h"

namespace {

// A child of the open dialog, under its file list.
constexpr ControlTemplate kControls[] = {
    {-1, ControlKind::Static, L"Frames:", 6, 4, 30, 8},
    {IDC_SUMMARY_FRAMES, ControlKind::Static, L"", 56, 4, 62, 8},
    {-1, ControlKind::Static, L"Size:", 122, 4, 22, 8},
    {IDC_SUMMARY_SIZE, ControlKind::Static, L"", 146, 4, 60, 8},
    {-1, ControlKind::Static, L"Ver:", 210, 4, 18, 8},
    {IDC_SUMMARY_VERSION, ControlKind::Static, L"", 230, 4, 34, 8},
    {-1, ControlKind::Static, L"Mesh Name:", 6, 16, 48, 8},
    {IDC_SUMMARY_MESH_NAME, ControlKind::Static, L"", 56, 16, 86, 8},
    {-1, ControlKind::Static, L"Artist:", 146, 16, 26, 8},
    {IDC_SUMMARY_ARTIST, ControlKind::Static, L"", 174, 16, 90, 8},
    {-1, ControlKind::Static, L"Project/Revision:", 6, 28, 70, 8},
    {IDC_SUMMARY_PROJECT, ControlKind::Static, L"", 78, 28, 186, 8},
    {-1, ControlKind::Static, L"Notes:", 6, 40, 34, 8},
    {IDC_SUMMARY_NOTES, ControlKind::Static, L"", 56, 40, 208, 30},
};

}  // namespace

const DialogTemplate kFileSummaryTemplate = {IDD_FILE_SUMMARY,    L"", 270, 74, kControls,
                                             std::size(kControls)};

void ShowFileSummary(HWND panel, const std::wstring& path) {
    const FileSummaryTexts texts = ReadFileSummary(path);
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
