/*
 * Works out a control's kind from its window class, given either as a template's class number or
 * as a class name, together with its style bits. Name lookup matches the system classes without
 * regard to case and hands them to the number lookup, so both routes give the same kind. The
 * number lookup resolves button and static subtypes from the style's type bits. The host's rich
 * edit and spinner are recognised by name only. An unknown class returns false and leaves `kind`
 * untouched.
 */
#include "ControlKinds.h"

#include <cwctype>

#include "WindowStyles.h"

namespace {

// The system's control classes as templates name them by number.
enum ClassAtom : std::uint16_t {
    kButton = 0x0080,
    kEdit = 0x0081,
    kStatic = 0x0082,
    kListBox = 0x0083,
    kComboBox = 0x0085,
};

// Compares a wide name with an ASCII one character by character after lowering case; both must end
// together. For example, "button" matches "Button" but "Buttons" does not.
bool SameName(const std::wstring& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) !=
            std::towlower(static_cast<wint_t>(static_cast<unsigned char>(b[i]))))
            return false;
    return i == a.size() && !b[i];
}

}  // namespace

ControlKind ButtonKindOfStyle(DWORD style) {
    // Only the type bits count; BS_PUSHBUTTON and any type not listed become PushButton.
    switch (style & BS_TYPEMASK) {
        case BS_DEFPUSHBUTTON:
            return ControlKind::DefPushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return ControlKind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return ControlKind::RadioButton;
        case BS_GROUPBOX:
            return ControlKind::GroupBox;
        default:
            return ControlKind::PushButton;
    }
}

bool ControlKindOfClassAtom(std::uint16_t atom, DWORD style, ControlKind& kind) {
    switch (atom) {
        case kButton:
            kind = ButtonKindOfStyle(style);
            return true;
        case kEdit:
            kind = ControlKind::Edit;
            return true;
        case kStatic:
            // A static is a bitmap only when its type bits are exactly SS_BITMAP; every other
            // static type is text.
            kind = (style & SS_TYPEMASK) == SS_BITMAP ? ControlKind::Bitmap : ControlKind::Static;
            return true;
        case kListBox:
            kind = ControlKind::ListBox;
            return true;
        case kComboBox:
            kind = ControlKind::ComboBox;
            return true;
        default:
            return false;
    }
}

bool ControlKindOfClassName(const std::wstring& name, DWORD style, ControlKind& kind) {
    const struct {
        const char* name;
        std::uint16_t atom;
    } kSystemClasses[] = {{"Button", kButton},
                          {"Edit", kEdit},
                          {"Static", kStatic},
                          {"ListBox", kListBox},
                          {"ComboBox", kComboBox}};
    // System class names are checked before the host's own classes.
    for (const auto& c : kSystemClasses)
        if (SameName(name, c.name))
            return ControlKindOfClassAtom(c.atom, style, kind);
    if (SameName(name, QS_RICHEDIT_CLASS))
        kind = ControlKind::RichEdit;
    else if (SameName(name, QS_SPINNER_CLASS))
        kind = ControlKind::Spinner;
    else
        return false;
    return true;
}
