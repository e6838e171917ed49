// The information-text options and their limits.
#include "InfoTextOptions.h"

#include "Command.h"
#include "cachefile/Format.h"
#include "host/TextConvert.h"

namespace quillstream {
namespace {

// The text is converted only to check that it is UTF-8. The size is counted in UTF-8 bytes plus
// one for the terminator: with a field of 32, a text may take at most 31 bytes.
bool TextFits(const std::string& who, const std::string& option, const std::string& text,
              size_t field) {
    std::wstring wide;
    if (!Utf8ToWide(text, wide)) {
        PrintError(who, option + " is not valid UTF-8");
        return false;
    }
    if (text.size() + 1 > field) {
        PrintError(who, option + " takes at most " + std::to_string(field - 1) + " bytes of UTF-8");
        return false;
    }
    return true;
}

}  // namespace

// These options only store the texts. InfoTextsFit has to run after parsing to enforce the field
// sizes.
void AddInfoTextOptions(CLI::App& app, cachewriter::InfoTexts& texts) {
    app.add_option("--artist", texts.artist, "Artist text (at most 31 bytes of UTF-8)");
    app.add_option("--project", texts.project, "Project/revision text (at most 31 bytes of UTF-8)");
    app.add_option("--mesh-name", texts.meshName, "Mesh name text (at most 31 bytes of UTF-8)");
    app.add_option("--notes", texts.notes, "Notes text (at most 319 bytes of UTF-8)");
}

bool InfoTextsFit(const std::string& who, const cachewriter::InfoTexts& texts) {
    // The && chain stops at the first text that fails, so only one error is printed. The texts are
    // checked in the order artist, project, mesh name, notes.
    return TextFits(who, "--artist", texts.artist, hmf::kInfoShortTextSize) &&
           TextFits(who, "--project", texts.project, hmf::kInfoShortTextSize) &&
           TextFits(who, "--mesh-name", texts.meshName, hmf::kInfoShortTextSize) &&
           TextFits(who, "--notes", texts.notes, hmf::kInfoNotesSize);
}

}  // namespace quillstream
