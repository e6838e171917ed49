// Dialog templates read from compiled resources: the templates of tests/host/DialogResourceTest.rc
// compiled into this program and found by its instance handle, every prefix of a template and
// of a resource file read cleanly, and a distinct fault for each kind of bad bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/Dialog.h"
#include "host/ModuleResources.h"
#include "host/window/DialogResource.h"
#include "host/core/UserInput.h"
#include "host/platform/ResourceFile.h"
#include "tests/support/TestHost.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The raw bytes of the dialog resource with this id, taken from this program's own module.
std::span<const std::uint8_t> TemplateBytes(int id) {
    return platform::ModuleResource(platform::ProgramInstance(), kResourceTypeDialog,
                                    static_cast<std::uint16_t>(id));
}

// Little-endian: the low byte is written first, and Dword writes its low half first.
void Word(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Dword(Bytes& b, std::uint32_t v) {
    Word(b, static_cast<std::uint16_t>(v));
    Word(b, static_cast<std::uint16_t>(v >> 16));
}
// Zero-fills up to the next multiple of 4; a size that is already aligned gets nothing.
void Pad(Bytes& b) {
    while (b.size() % 4)
        b.push_back(0);
}

// One entry of a resource file, numbered type and id, as a resource compiler writes it.
Bytes Entry(std::uint16_t type, std::uint16_t id, const Bytes& data) {
    // The header fields add up to 4+4+2+2+2+2+4+2+2+4+4 = 32 bytes, the header size written next.
    // Type and id are each 0xFFFF followed by a number, the numbered form rather than a name.
    // Padding the data makes the next entry start on a 4-byte boundary.
    Bytes e;
    Dword(e, static_cast<std::uint32_t>(data.size()));
    Dword(e, 32);  // header size
    Word(e, 0xFFFF);
    Word(e, type);
    Word(e, 0xFFFF);
    Word(e, id);
    Dword(e, 0);      // data version
    Word(e, 0x1030);  // memory flags
    Word(e, 0x0409);  // language
    Dword(e, 0);      // version
    Dword(e, 0);      // characteristics
    e.insert(e.end(), data.begin(), data.end());
    Pad(e);
    return e;
}

// An extended template of one control of class `cls` (a number) with no font.
Bytes OneControlTemplate(std::uint16_t version, std::uint16_t cls) {
    // The version word comes first and the 0xFFFF signature second; the tests pass 1 for a
    // template that reads, and 0 for one that must be refused as not extended.
    Bytes t;
    Word(t, version);
    Word(t, 0xFFFF);
    Dword(t, 0);         // help id
    Dword(t, 0);         // extended style
    Dword(t, WS_CHILD);  // style: no DS_SETFONT
    Word(t, 1);          // controls
    for (int i = 0; i < 4; ++i)
        Word(t, 10);  // x, y, cx, cy
    Word(t, 0);       // no menu
    Word(t, 0);       // default class
    Word(t, 0);       // empty caption
    // Aligns the control item to 4 bytes; here the dialog header is already 32 bytes long, so
    // nothing is added.
    Pad(t);
    // The control item holds a help id, an extended style, a style, x, y, cx and cy (all 5), and a
    // 32-bit id.
    Dword(t, 0);
    Dword(t, 0);
    Dword(t, WS_CHILD | WS_VISIBLE);
    for (int i = 0; i < 4; ++i)
        Word(t, 5);
    Dword(t, 42);  // id
    // The class as 0xFFFF plus an atom; these four bytes sit 8 bytes from the end, where the
    // named-class case overwrites them.
    Word(t, 0xFFFF);
    Word(t, cls);
    Word(t, 0);  // empty title
    Word(t, 0);  // no creation data
    return t;
}

using DialogResources = qs_test::HostTest;

TEST_F(DialogResources, TheProgramsTemplatesReadAsTheScriptWritesThem) {
    // Template 700 from the compiled resource script. The table follows the script's order, and id
    // -1 marks controls written without an id.
    const DialogTemplate* t = FindDialogResource(platform::ProgramInstance(), 700);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::wstring(t->caption), L"All the controls");
    EXPECT_EQ(t->width, 200);
    EXPECT_EQ(t->height, 120);
    const struct {
        int id;
        ControlKind kind;
        const wchar_t* text;
        short x, y, width, height;
    } expected[] = {
        {-1, ControlKind::Static, L"Label", 7, 7, 50, 8},
        {3001, ControlKind::Edit, L"", 7, 18, 40, 12},
        {3002, ControlKind::Spinner, L"", 48, 18, 9, 12},
        {3003, ControlKind::CheckBox, L"Check", 7, 34, 50, 10},
        {3004, ControlKind::RadioButton, L"First", 7, 46, 50, 10},
        {3005, ControlKind::RadioButton, L"Second", 7, 58, 50, 10},
        {-1, ControlKind::GroupBox, L"Group", 70, 7, 120, 50},
        {3006, ControlKind::PushButton, L"Push", 76, 18, 50, 14},
        {3007, ControlKind::ComboBox, L"", 76, 36, 60, 60},
        {3008, ControlKind::ListBox, L"", 7, 72, 60, 40},
        {3009, ControlKind::RichEdit, L"", 70, 60, 120, 30},
        {-1, ControlKind::Bitmap, L"Logo", 140, 18, 50, 14},
        {3010, ControlKind::Static, L"Two\nlines", 70, 94, 50, 16},
        {1, ControlKind::DefPushButton, L"OK", 140, 100, 50, 14},
    };
    // The count is checked first, so that the loop indexes only existing controls.
    ASSERT_EQ(t->controlCount, std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ControlTemplate& c = t->controls[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.id, expected[i].id);
        EXPECT_EQ(c.kind, expected[i].kind);
        EXPECT_EQ(std::wstring(c.text), expected[i].text);
        EXPECT_EQ(c.x, expected[i].x);
        EXPECT_EQ(c.y, expected[i].y);
        EXPECT_EQ(c.width, expected[i].width);
        EXPECT_EQ(c.height, expected[i].height);
    }
    // The styles the window system acts on come through.
    EXPECT_TRUE(t->controls[4].style & WS_GROUP);
    EXPECT_FALSE(t->controls[5].style & WS_GROUP);
    EXPECT_TRUE(t->controls[10].style & ES_READONLY);
    EXPECT_TRUE(t->controls[12].style & WS_DISABLED);

    // Without a font or a caption.
    const DialogTemplate* panel = FindDialogResource(platform::ProgramInstance(), 701);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::wstring(panel->caption), L"");
    // Template 701 holds exactly one control, with id 3011.
    ASSERT_EQ(panel->controlCount, 1u);
    EXPECT_EQ(panel->controls[0].id, 3011);
}

TEST_F(DialogResources, AModuleWithoutTheTemplateOrAnUnknownHandleHasNone) {
    // Id 799 is not in the program, and handle 0x7700 is no loaded module, so both give nullptr;
    // showing the dialog from that handle returns -1, the failure value.
    EXPECT_EQ(FindDialogResource(platform::ProgramInstance(), 799), nullptr);
    const auto unknown = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7700));
    EXPECT_EQ(FindDialogResource(unknown, 700), nullptr);
    EXPECT_EQ(DialogBoxParamW(unknown, MAKEINTRESOURCEW(700), nullptr, nullptr, 0), -1);
}

// Each prefix in an allocation of its own, so that AddressSanitizer sees any read past it.
TEST_F(DialogResources, EveryPrefixOfATemplateIsTruncated) {
    const std::span<const std::uint8_t> whole = TemplateBytes(700);
    ASSERT_FALSE(whole.empty());
    // n stops one short of the full size, so every strict prefix, the empty one included, must be
    // refused as Truncated.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        DialogFault fault = DialogFault::None;
        EXPECT_EQ(ReadDialogResource(prefix, 700, fault), nullptr) << n;
        EXPECT_EQ(fault, DialogFault::Truncated) << n;
    }
    // Preset to Truncated so that the check shows a successful read writes None.
    DialogFault fault = DialogFault::Truncated;
    EXPECT_NE(ReadDialogResource(Bytes(whole.begin(), whole.end()), 700, fault), nullptr);
    EXPECT_EQ(fault, DialogFault::None);
}

TEST_F(DialogResources, EveryPrefixOfAResourceFileReadsCleanly) {
    const std::span<const std::uint8_t> dialog = TemplateBytes(700);
    const Bytes first = Entry(kResourceTypeDialog, 700, Bytes(dialog.begin(), dialog.end()));
    // A header of 32 bytes with no data, so it needs no padding.
    Bytes file = Entry(0, 0, {});  // the empty entry a resource file starts with
    // firstEnd is 32 plus the length of the first entry, the offset where entry 701 begins.
    const std::size_t firstEnd = file.size() + first.size();
    file.insert(file.end(), first.begin(), first.end());
    const Bytes second = Entry(kResourceTypeDialog, 701, OneControlTemplate(1, 0x0080));
    file.insert(file.end(), second.begin(), second.end());

    std::span<const std::uint8_t> data;
    ASSERT_EQ(FindResourceData(file, kResourceTypeDialog, 701, data), ResourceFault::None);
    // The found span is exactly as long as the template stored in entry 701.
    EXPECT_EQ(data.size(), OneControlTemplate(1, 0x0080).size());
    for (std::size_t n = 0; n < file.size(); ++n) {
        const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        const ResourceFault fault = CheckResourceFile(prefix);
        // Only cuts on an entry boundary make a complete file: 0 (empty), 32 (after the empty
        // entry) and firstEnd. Any other cut must give a fault.
        const bool whole = n == 0 || n == 32 || n == firstEnd;
        EXPECT_EQ(fault == ResourceFault::None, whole) << n << ": " << ResourceFaultName(fault);
        std::span<const std::uint8_t> found;
        // Entry 701 is last, so no strict prefix holds it whole, and every lookup of it must fail.
        EXPECT_NE(FindResourceData(prefix, kResourceTypeDialog, 701, found), ResourceFault::None);
    }
}

TEST_F(DialogResources, EachKindOfBadBytesHasItsFault) {
    const Bytes good = OneControlTemplate(1, 0x0080);
    // Builds a good entry with id 5 and then lets change corrupt it in place.
    auto entryWith = [&](auto change) {
        Bytes e = Entry(kResourceTypeDialog, 5, good);
        change(e);
        return e;
    };
    // Writes v little-endian at offset at; in an entry, offset 0 is the data size and offset 4 the
    // header size.
    auto setDword = [](Bytes& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // Five bytes cannot hold the two size fields. A header size of 4 is less than those 8 bytes.
    // 16 covers the sizes plus type and id, but not the fields after them. 0x7FFFFFF0 and a data
    // size of 0xFFFFFFFF run past the end. Id 6 is simply not the 5 asked for.
    const struct {
        const char* name;
        Bytes file;
        ResourceFault fault;
    } files[] = {
        {"header cut short", Bytes{1, 0, 0, 0, 32}, ResourceFault::TruncatedHeader},
        {"header size below its sizes", entryWith([&](Bytes& e) { setDword(e, 4, 4); }),
         ResourceFault::BadHeaderSize},
        {"header size past the end", entryWith([&](Bytes& e) { setDword(e, 4, 0x7FFFFFF0u); }),
         ResourceFault::BadHeaderSize},
        {"header too small for its fields", entryWith([&](Bytes& e) { setDword(e, 4, 16); }),
         ResourceFault::BadHeaderSize},
        {"data size past the end", entryWith([&](Bytes& e) { setDword(e, 0, 0xFFFFFFFFu); }),
         ResourceFault::TruncatedData},
        {"no such resource", Entry(kResourceTypeDialog, 6, good), ResourceFault::NotFound},
    };
    for (const auto& c : files) {
        std::span<const std::uint8_t> data;
        EXPECT_EQ(FindResourceData(c.file, kResourceTypeDialog, 5, data), c.fault) << c.name;
    }

    Bytes named = good;
    // The class as the name "F" in place of the number 0x0080, in the same four bytes.
    named[named.size() - 8] = 'F';
    named[named.size() - 7] = 0;
    named[named.size() - 6] = 0;
    named[named.size() - 5] = 0;
    const struct {
        const char* name;
        Bytes bytes;
        DialogFault fault;
    } templates[] = {
        {"a button", good, DialogFault::None},
        {"a plain template", OneControlTemplate(0, 0x0080), DialogFault::NotExtended},
        {"a scroll bar", OneControlTemplate(1, 0x0084), DialogFault::UnknownClass},
        {"a class by an unknown name", named, DialogFault::UnknownClass},
    };
    for (const auto& c : templates) {
        DialogFault fault = DialogFault::None;
        const auto read = ReadDialogResource(c.bytes, 5, fault);
        EXPECT_EQ(fault, c.fault) << c.name << ": " << DialogFaultName(fault);
        // The read gives a template exactly when no fault was reported.
        EXPECT_EQ(read != nullptr, c.fault == DialogFault::None) << c.name;
    }
}

}  // namespace
