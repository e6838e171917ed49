// Reading an extended dialog template.
#include "host/window/DialogResource.h"

#include "host/ControlKinds.h"
#include "host/platform/ResourceReader.h"

namespace {

constexpr std::uint16_t kExtendedVersion = 1;
// An extended template begins with version 1 and then 0xFFFF; any other pair is reported as
// NotExtended.
constexpr std::uint16_t kExtendedSignature = 0xFFFF;
// The style bits that say a font follows the caption (DS_SETFONT; DS_SHELLFONT includes it).
constexpr DWORD kSetFont = 0x0040;

// A class given by number is looked up as an atom, one given by name as a string; the style is
// passed on because the kind can depend on it.
bool KindOfClass(const ResourceReader::NameOrNumber& cls, DWORD style, ControlKind& kind) {
    return cls.isNumber ? ControlKindOfClassAtom(cls.number, style, kind)
                        : ControlKindOfClassName(cls.name, style, kind);
}

// Coordinates are signed 16-bit values stored as words: 0xFFFF becomes -1.
bool Short(ResourceReader& r, short& value) {
    std::uint16_t word = 0;
    if (!r.Word(word))
        return false;
    value = static_cast<short>(word);
    return true;
}

// The dialog's header: sizes, style, menu, class, caption and font. Its control count out.
DialogFault ReadHeader(ResourceReader& r, DialogResource& d, std::uint16_t& count) {
    std::uint16_t version = 0, signature = 0;
    if (!r.Word(version) || !r.Word(signature))
        return DialogFault::Truncated;
    if (version != kExtendedVersion || signature != kExtendedSignature)
        return DialogFault::NotExtended;
    std::uint32_t helpId = 0, exStyle = 0, style = 0;
    short x = 0, y = 0;
    ResourceReader::NameOrNumber menu, windowClass;
    // Read in the template's order; help id, extended style, position, menu and class are read
    // only to advance and are then dropped.
    if (!r.Dword(helpId) || !r.Dword(exStyle) || !r.Dword(style) || !r.Word(count) ||
        !Short(r, x) || !Short(r, y) || !Short(r, d.tmpl.width) || !Short(r, d.tmpl.height) ||
        !r.Name(menu) || !r.Name(windowClass) || !r.Text(d.caption))
        return DialogFault::Truncated;
    d.style = style;
    std::uint16_t pointSize = 0, weight = 0;
    // The font block is present only with the font bit: point size, weight, two bytes skipped,
    // then the face name; only the name is kept.
    if ((style & kSetFont) &&
        (!r.Word(pointSize) || !r.Word(weight) || !r.Skip(2) || !r.Text(d.font)))
        return DialogFault::Truncated;
    return DialogFault::None;
}

DialogFault ReadControl(ResourceReader& r, DialogResource& d) {
    std::uint32_t helpId = 0, exStyle = 0, style = 0, id = 0;
    ControlTemplate c{};
    ResourceReader::NameOrNumber cls, title;
    std::uint16_t extra = 0;
    // Each control starts on a 4-byte boundary; its creation data is counted by a word and
    // skipped.
    if (!r.AlignToDword() || !r.Dword(helpId) || !r.Dword(exStyle) || !r.Dword(style) ||
        !Short(r, c.x) || !Short(r, c.y) || !Short(r, c.width) || !Short(r, c.height) ||
        !r.Dword(id) || !r.Name(cls) || !r.Name(title) || !r.Word(extra) || !r.Skip(extra))
        return DialogFault::Truncated;
    if (!KindOfClass(cls, style, c.kind))
        return DialogFault::UnknownClass;
    // Read as signed 32 bits, so 0xFFFFFFFF becomes -1.
    c.id = static_cast<int>(static_cast<std::int32_t>(id));
    c.style = style;
    // A numbered title names a picture resource; the window system shows no text for it.
    d.texts.push_back(title.isNumber ? std::wstring() : title.name);
    d.controls.push_back(c);
    return DialogFault::None;
}

}  // namespace

// An out-of-range value falls through the switch to "unknown".
const char* DialogFaultName(DialogFault fault) {
    switch (fault) {
        case DialogFault::None:
            return "none";
        case DialogFault::Truncated:
            return "truncated";
        case DialogFault::NotExtended:
            return "not an extended template";
        case DialogFault::UnknownClass:
            return "unknown control class";
    }
    return "unknown";
}

std::unique_ptr<DialogResource> ReadDialogResource(std::span<const std::uint8_t> bytes, int id,
                                                   DialogFault& fault) {
    auto d = std::make_unique<DialogResource>();
    ResourceReader r(bytes);
    std::uint16_t count = 0;
    fault = ReadHeader(r, *d, count);
    // The loop stops at the first fault, which is returned with nullptr; a count of zero gives a
    // dialog with no controls.
    for (std::uint16_t i = 0; fault == DialogFault::None && i < count; ++i)
        fault = ReadControl(r, *d);
    if (fault != DialogFault::None)
        return nullptr;
    // The texts are complete: point the template at them.
    for (std::size_t i = 0; i < d->controls.size(); ++i)
        d->controls[i].text = d->texts[i].c_str();
    d->tmpl.id = id;
    d->tmpl.caption = d->caption.c_str();
    d->tmpl.controls = d->controls.data();
    d->tmpl.controlCount = d->controls.size();
    return d;
}
