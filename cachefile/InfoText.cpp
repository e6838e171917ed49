// Texts of the information block.
#include "InfoText.h"

#include <string_view>

#include "host/TextConvert.h"

namespace {

struct FieldPlace {
    size_t offset;
    size_t size;
};

// Notes breaks out to the shared return, so Notes, and any other value the switch does not list,
// gets the notes offset and size.
FieldPlace PlaceOf(InfoField field) {
    switch (field) {
        case InfoField::Artist:
            return {hmf::kInfoArtistOffset, hmf::kInfoShortTextSize};
        case InfoField::Project:
            return {hmf::kInfoProjectOffset, hmf::kInfoShortTextSize};
        case InfoField::MeshName:
            return {hmf::kInfoMeshNameOffset, hmf::kInfoShortTextSize};
        case InfoField::Notes:
            break;
    }
    return {hmf::kInfoNotesOffset, hmf::kInfoNotesSize};
}

}  // namespace

size_t InfoTextUnits(InfoField field) {
    return field == InfoField::Notes ? 320 : 32;
}

std::wstring InfoText(const hmf::InfoBlock& info, InfoField field) {
    const FieldPlace place = PlaceOf(field);
    const char* p = reinterpret_cast<const char*>(info.data() + place.offset);
    size_t n = 0;
    // The scan stops at the first NUL or at the field's end, so a full field with no terminator
    // yields exactly place.size bytes.
    while (n < place.size && p[n] != '\0')
        ++n;
    std::wstring wide;
    // A 31-unit artist text plus its terminator makes 32 and passes; 32 units make 33 and return
    // empty.
    if (!Utf8ToWide(std::string_view(p, n), wide) || Utf16Length(wide) + 1 > InfoTextUnits(field))
        return {};
    return wide;
}
