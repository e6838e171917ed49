// A control's kind from its class and style, as both window systems take it: the headless one
// reading a template, the Windows one asking a real window.
#include <gtest/gtest.h>

#include <string>

#include "host/ControlKinds.h"
#include "host/WindowStyles.h"
#ifdef QS_REAL_WINDOWS
#include "host/window/win32/DialogWindows.h"
#include "host/SystemWindows.h"
#endif

namespace {

// One row of the table: a class name, its predefined class atom if it has one, a style, whether
// the class is recognized, and the kind it must give.
struct KindCase {
    const wchar_t* name;
    std::uint16_t atom;  // 0: the name alone
    DWORD style;
    // When false, both lookups must report failure, and the kind they leave behind is not checked.
    bool known;
    ControlKind kind;
};

// The names differ in case ("button", "BUTTON"), so the name lookup must ignore case. The atoms
// are the predefined Button, Edit, Static, ListBox, ScrollBar and ComboBox classes. WS_TABSTOP
// must not change the kind, and both three-state styles count as check boxes. ScrollBar is a real
// class but has no kind here, and "Butto" shows that a prefix of a known name does not match.
constexpr KindCase kCases[] = {
    {L"Button", 0x0080, BS_PUSHBUTTON, true, ControlKind::PushButton},
    {L"button", 0x0080, BS_DEFPUSHBUTTON, true, ControlKind::DefPushButton},
    {L"Button", 0x0080, BS_AUTOCHECKBOX, true, ControlKind::CheckBox},
    {L"Button", 0x0080, BS_3STATE, true, ControlKind::CheckBox},
    {L"BUTTON", 0x0080, BS_AUTO3STATE | WS_TABSTOP, true, ControlKind::CheckBox},
    {L"Button", 0x0080, BS_AUTORADIOBUTTON, true, ControlKind::RadioButton},
    {L"Button", 0x0080, BS_GROUPBOX, true, ControlKind::GroupBox},
    {L"Edit", 0x0081, 0, true, ControlKind::Edit},
    {L"Static", 0x0082, 0, true, ControlKind::Static},
    {L"Static", 0x0082, SS_BITMAP, true, ControlKind::Bitmap},
    {L"ListBox", 0x0083, 0, true, ControlKind::ListBox},
    {L"ComboBox", 0x0085, 0, true, ControlKind::ComboBox},
    {L"RichEdit20W", 0, 0, true, ControlKind::RichEdit},
    {L"SpinnerControl", 0, 0, true, ControlKind::Spinner},
    {L"ScrollBar", 0x0084, 0, false, ControlKind::Static},
    {L"Butto", 0, 0, false, ControlKind::Static},
};

TEST(ControlKinds, EachClassAndStyleGivesOneKindByNameAndByNumber) {
    for (const KindCase& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << std::string(c.name, c.name + wcslen(c.name)) << " style " << c.style);
        // Starts at Static and is compared only for known rows, so what a failed lookup leaves in
        // it is not tested.
        ControlKind kind = ControlKind::Static;
        EXPECT_EQ(ControlKindOfClassName(c.name, c.style, kind), c.known);
        if (c.known) {
            EXPECT_EQ(kind, c.kind);
        }
        // Rows with atom 0 (RichEdit20W, SpinnerControl, Butto) are looked up by name only.
        if (c.atom) {
            ControlKind byNumber = ControlKind::Static;
            EXPECT_EQ(ControlKindOfClassAtom(c.atom, c.style, byNumber), c.known);
            if (c.known) {
                EXPECT_EQ(byNumber, c.kind);
            }
        }
    }
}

#ifdef QS_REAL_WINDOWS
// The real window system agrees: a three-state button is a check box there too.
TEST(ControlKinds, RealButtonsAreTakenAsTheirStyleSays) {
    for (const KindCase& c : kCases) {
        // Only rows spelled exactly "Button" are created, so the rows in other cases are skipped
        // here.
        if (std::wstring(c.name) != L"Button")
            continue;
        // A real top-level button with the row's style, whose kind the Windows side reads back
        // from the window itself; it is destroyed after each check.
        const HWND button = CreateWindowExW(0, L"Button", L"", c.style, 0, 0, 10, 10, nullptr,
                                            nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(win32::KindOfControl(button), c.kind) << "style " << c.style;
        DestroyWindow(button);
    }
}
#endif

}  // namespace
