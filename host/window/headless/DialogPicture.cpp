// A window drawn as SVG as a person would see it: frame and caption, every control with its
// text and state, disabled ones greyed, child panels in place. Every text is XML-escaped; the
// picture holds no script, style sheet or outside reference.
#include <fmt/format.h>

#include "host/core/SvgPicture.h"
#include "host/core/UserInput.h"
#include "host/window/headless/PictureText.h"
#include "host/window/headless/WindowSystem.h"

namespace hostcore {
namespace {

using headless::windows::Find;
using headless::windows::Role;
using headless::windows::Window;

namespace pt = headless::picture_text;

// The palette for one control, picked by its enabled state; each member is an SVG colour string
// written straight into a fill or stroke attribute.
struct Colours {
    const char* text;
    const char* face;   // button faces
    const char* field;  // edit, list and combo fields
    const char* border;
};

// A disabled control gets lighter text and border, and its field takes the same grey as the dialog
// face, so it no longer stands out as white.
Colours ColoursFor(bool enabled) {
    if (enabled)
        return {"#000000", "#e1e1e1", "#ffffff", "#7a7a7a"};
    return {"#a0a0a0", "#f0f0f0", "#f0f0f0", "#c0c0c0"};
}

// A control's box in picture coordinates, which are relative to the top-left corner of the
// top-level window being drawn.
struct Place {
    int x, y, w, h;
};

// `top` is the top of the line; adding kBaseline turns it into the baseline that SVG's y means.
// The text is XML-escaped, and xml:space keeps runs of spaces as the control shows them.
std::string TextElement(int x, int top, const std::wstring& text, const char* colour,
                        const char* anchor) {
    // An alphabetic baseline, which every renderer places alike.
    return fmt::format(
        "<text x=\"{}\" y=\"{}\" fill=\"{}\" font-family=\"sans-serif\" font-size=\"{}\" "
        "text-anchor=\"{}\" xml:space=\"preserve\">{}</text>\n",
        x, top + pt::kBaseline, colour, pt::kFontSize, anchor, XmlEscape(text));
}

// Text laid out in a box as the control lays it out: each run of a line at its tab stop.
std::string BoxText(const Place& box, const std::wstring& text, const char* colour, pt::Wrap wrap) {
    // Line i is placed kLineHeight below line i-1 and each run is shifted by its own x; which
    // lines and runs fit the box is decided by LayOut.
    std::string out;
    const std::vector<pt::Line> lines = pt::LayOut(text, box.w, box.h, wrap);
    for (size_t i = 0; i < lines.size(); ++i)
        for (const pt::Run& run : lines[i])
            out += TextElement(box.x + run.x, box.y + static_cast<int>(i) * pt::kLineHeight,
                               run.text, colour, "start");
    return out;
}

// One line centred on `cx` (button faces, captions), cut to `width`.
std::string CentredText(int cx, int top, int width, const std::wstring& text, const char* colour) {
    // Only the first run of the first line is drawn; empty text, or nothing laid out, gives an
    // empty string.
    const std::vector<pt::Line> lines = pt::LayOut(text, width, pt::kLineHeight, pt::Wrap::None);
    if (lines.empty() || lines[0].empty())
        return {};
    return TextElement(cx, top, lines[0][0].text, colour, "middle");
}

// The top of a single line centred in a box `height` high.
int CentredTop(int y, int height) {
    // A box shorter than a line gives a top above `y`, because the difference is negative.
    return y + (height - pt::kLineHeight) / 2;
}

// Negative sizes are clamped to zero, so a control narrower than its padding still gives a valid
// rect. The group title uses a stroke width of 0 to get a backing with no outline.
std::string Box(int x, int y, int w, int h, const char* fill, const char* stroke,
                int strokeWidth = 1) {
    return fmt::format(
        "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\" stroke=\"{}\" "
        "stroke-width=\"{}\"/>\n",
        x, y, std::max(w, 0), std::max(h, 0), fill, stroke, strokeWidth);
}

// The 13-pixel mark is centred vertically: for p.y 100 and p.h 17, top is 100 + 2 = 102. The label
// starts 18 pixels to the right of the mark, and the drawn check carries the class "mark".
std::string CheckMark(const Window& c, const Place& p, const Colours& col) {
    const int top = p.y + (p.h - 13) / 2;
    std::string out;
    if (c.kind == ControlKind::RadioButton) {
        out += fmt::format("<circle cx=\"{}\" cy=\"{}\" r=\"6\" fill=\"{}\" stroke=\"{}\"/>\n",
                           p.x + 6, top + 6, col.field, col.border);
        if (c.checked)
            out += fmt::format("<circle class=\"mark\" cx=\"{}\" cy=\"{}\" r=\"3\" fill=\"{}\"/>\n",
                               p.x + 6, top + 6, col.text);
    } else {
        out += Box(p.x, top, 13, 13, col.field, col.border);
        if (c.checked)
            out += fmt::format(
                "<polyline class=\"mark\" points=\"{},{} {},{} {},{}\" fill=\"none\" "
                "stroke=\"{}\" stroke-width=\"2\"/>\n",
                p.x + 3, top + 7, p.x + 5, top + 10, p.x + 10, top + 3, col.text);
    }
    out += BoxText({p.x + 18, CentredTop(p.y, p.h), p.w - 18, pt::kLineHeight}, c.text, col.text,
                   pt::Wrap::None);
    return out;
}

std::string ListField(const Window& c, const Place& p, const Colours& col) {
    std::string out = Box(p.x, p.y, p.w, p.h, col.field, col.border);
    // Each line has 1 pixel of border above and below. There is always at least one row, even in a
    // box shorter than a line.
    const int rows = std::max(1, (p.h - 2) / pt::kLineHeight);
    // There is no scrolling, so items past the visible rows are left out, and so is a selection
    // among them.
    for (int i = 0; i < static_cast<int>(c.lines.size()) && i < rows; ++i) {
        const int y = p.y + 1 + i * pt::kLineHeight;
        const bool selected = i == c.selection;
        // The selected row gets a blue band, or grey when the control is disabled, with white text
        // on it.
        if (selected)
            out += fmt::format(
                "<rect class=\"selection\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" "
                "fill=\"{}\"/>\n",
                p.x + 1, y, std::max(p.w - 2, 0), pt::kLineHeight,
                c.enabled ? "#0078d7" : "#c0c0c0");
        out += BoxText({p.x + 3, y, p.w - 6, pt::kLineHeight}, c.lines[static_cast<size_t>(i)].text,
                       selected ? "#ffffff" : col.text, pt::Wrap::None);
    }
    return out;
}

std::string ComboField(const Window& c, const Place& p, const Colours& col) {
    // Only the closed field is drawn, no taller than 22 pixels, with no drop-down list.
    const int h = std::min(p.h, 22);
    std::string out = Box(p.x, p.y, p.w, h, col.field, col.border);
    // A selection outside the lines, such as -1, leaves the field empty.
    if (c.selection >= 0 && c.selection < static_cast<int>(c.lines.size()))
        out += BoxText({p.x + 3, CentredTop(p.y, h), p.w - 18, pt::kLineHeight},
                       c.lines[static_cast<size_t>(c.selection)].text, col.text, pt::Wrap::None);
    // The text width p.w - 18 leaves room for the arrow, a down-pointing triangle 8 wide that
    // starts 12 pixels in from the right edge.
    const int ax = p.x + p.w - 12, ay = p.y + h / 2 - 2;
    out += fmt::format("<polygon points=\"{},{} {},{} {},{}\" fill=\"{}\"/>\n", ax, ay, ax + 8, ay,
                       ax + 4, ay + 4, col.text);
    return out;
}

// The frame with its title over the top line, on the dialog's face.
std::string GroupFrame(const Window& c, const Place& p, const Colours& col) {
    // The frame starts 7 pixels down so that the title line crosses its top edge.
    std::string out = Box(p.x, p.y + 7, p.w, p.h - 7, "none", "#c0c0c0");
    if (c.text.empty())
        return out;
    // For p.w 100, room is 82; a title 40 wide gets a face-coloured backing 46 wide at x + 6,
    // which hides the frame line behind the text drawn at x + 9.
    const int room = std::max(p.w - 18, 0);
    out += Box(p.x + 6, p.y, std::min(pt::TextWidth(c.text), room) + 6, pt::kLineHeight, "#f0f0f0",
               "none", 0);
    return out + BoxText({p.x + 9, p.y, room, pt::kLineHeight}, c.text, col.text, pt::Wrap::None);
}

// A multi-line edit (and the rich edit) wraps its text from the top; a single-line one shows
// one line across its middle.
std::string EditField(const Window& c, const Place& p, const Colours& col) {
    // A read-only edit shows the face grey whatever its enabled state.
    std::string out =
        Box(p.x, p.y, p.w, p.h, (c.style & ES_READONLY) ? "#f0f0f0" : col.field, col.border);
    // A rich edit is always laid out as multi-line.
    if (c.kind == ControlKind::RichEdit || (c.style & ES_MULTILINE))
        return out + BoxText({p.x + 3, p.y + 2, p.w - 6, p.h - 4}, c.text, col.text,
                             pt::Wrap::WordsAndLetters);
    return out + BoxText({p.x + 3, CentredTop(p.y, p.h), p.w - 6, pt::kLineHeight}, c.text,
                         col.text, pt::Wrap::None);
}

std::string SpinnerArrows(const Place& p, const Colours& col) {
    std::string out = Box(p.x, p.y, p.w, p.h, col.face, col.border);
    // The up arrow sits above the middle and the down arrow below it, each with its point 5 pixels
    // from the middle.
    const int cx = p.x + p.w / 2, mid = p.y + p.h / 2;
    out += fmt::format("<polygon points=\"{},{} {},{} {},{}\" fill=\"{}\"/>\n", cx - 3, mid - 2,
                       cx + 3, mid - 2, cx, mid - 5, col.text);
    out += fmt::format("<polygon points=\"{},{} {},{} {},{}\" fill=\"{}\"/>\n", cx - 3, mid + 2,
                       cx + 3, mid + 2, cx, mid + 5, col.text);
    return out;
}

// Picks the drawing by kind; Static and any kind not listed fall through to text wrapped by words.
std::string ControlPicture(const Window& c, const Place& p) {
    const Colours col = ColoursFor(c.enabled);
    switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            // Only an enabled default button gets the 2-pixel blue border.
            const bool def = c.kind == ControlKind::DefPushButton && c.enabled;
            return Box(p.x, p.y, p.w, p.h, col.face, def ? "#0078d7" : col.border, def ? 2 : 1) +
                   CentredText(p.x + p.w / 2, CentredTop(p.y, p.h), p.w - 4, c.text, col.text);
        }
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            return CheckMark(c, p, col);
        case ControlKind::GroupBox:
            return GroupFrame(c, p, col);
        case ControlKind::Edit:
        case ControlKind::RichEdit:
            return EditField(c, p, col);
        case ControlKind::Spinner:
            return SpinnerArrows(p, col);
        case ControlKind::ComboBox:
            return ComboField(c, p, col);
        case ControlKind::ListBox:
            return ListField(c, p, col);
        // No image is drawn: a dashed placeholder holds the control's text in grey.
        case ControlKind::Bitmap:
            return fmt::format(
                       "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#dcdcdc\" "
                       "stroke=\"#a0a0a0\" stroke-dasharray=\"3 2\"/>\n",
                       p.x, p.y, p.w, p.h) +
                   CentredText(p.x + p.w / 2, CentredTop(p.y, p.h), p.w - 4, c.text, "#707070");
        case ControlKind::Static:
        default:
            return BoxText(p, c.text, col.text, pt::Wrap::Words);
    }
}

// This name becomes the class of the group that wraps each control, with "control" for any value
// not listed.
const char* KindName(ControlKind k) {
    switch (k) {
        case ControlKind::PushButton:
            return "button";
        case ControlKind::DefPushButton:
            return "default-button";
        case ControlKind::CheckBox:
            return "check-box";
        case ControlKind::RadioButton:
            return "radio-button";
        case ControlKind::GroupBox:
            return "group-box";
        case ControlKind::Static:
            return "static";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::Spinner:
            return "spinner";
        case ControlKind::ComboBox:
            return "combo-box";
        case ControlKind::ListBox:
            return "list-box";
        case ControlKind::RichEdit:
            return "rich-edit";
        case ControlKind::Bitmap:
            return "bitmap";
    }
    return "control";
}

// The window's frame, caption and controls at (ox, oy) in the picture, then its child panels.
std::string WindowBody(const Window& w, const RECT& origin) {
    std::string out;
    // `origin` is the top-level window's rect, and every position is taken relative to it. For
    // example, a window at left 200 with a control at left 215 puts the control at x 15, and
    // children drawn in the recursion land in place.
    const int ox = w.rect.left - origin.left, oy = w.rect.top - origin.top;
    const int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    const int caption = headless::windows::CaptionHeight(w.role);
    // A panel gets no frame because it is drawn inside its parent.
    if (w.role != Role::Panel)
        out += Box(ox, oy, width, height, "#f0f0f0", "#808080");
    // Modal and open-file windows get a blue caption bar with white text from the left, and a
    // rollout gets a grey bar with centred black text. Other roles have no bar.
    if (w.role == Role::Modal || w.role == Role::OpenFile) {
        out += Box(ox, oy, width, caption, "#2b579a", "#2b579a");
        out += BoxText({ox + 8, CentredTop(oy, caption), width - 16, pt::kLineHeight}, w.text,
                       "#ffffff", pt::Wrap::None);
    } else if (w.role == Role::Rollout) {
        out += Box(ox, oy, width, caption, "#c8c8c8", "#808080");
        out += CentredText(ox + width / 2, CentredTop(oy, caption), width - 8, w.text, "#000000");
    }
    for (HWND h : w.controls) {
        // A handle that Find no longer resolves is skipped.
        const Window* c = Find(h);
        if (!c)
            continue;
        const Place p{static_cast<int>(c->rect.left - origin.left),
                      static_cast<int>(c->rect.top - origin.top),
                      static_cast<int>(c->rect.right - c->rect.left),
                      static_cast<int>(c->rect.bottom - c->rect.top)};
        // Each control's group carries its kind and id, plus data-disabled when it is off.
        out += fmt::format("<g class=\"{}\" data-id=\"{}\"{}>\n", KindName(c->kind), c->id,
                           c->enabled ? "" : " data-disabled=\"true\"");
        out += ControlPicture(*c, p);
        out += "</g>\n";
    }
    // Child panels come after the controls, so they are painted over them.
    for (HWND h : w.children)
        if (const Window* child = Find(h))
            out += WindowBody(*child, origin);
    return out;
}

}  // namespace

PictureFormat DialogPictureFormat() {
    return PictureFormat::Svg;
}

std::string DialogPicture(HWND window) {
    const Window* w = Find(window);
    // An unknown handle or a control gives an empty string; only a window is drawn.
    if (!w || w->IsControl())
        return {};
    const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Width and height are at least 1, so a window with an empty rect still gives valid SVG
    // dimensions.
    out += fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
        "viewBox=\"0 0 {0} {1}\">\n",
        std::max(width, 1), std::max(height, 1));
    out += "<title>" + XmlEscape(w->text) + "</title>\n";
    // Passing the window's own rect as the origin puts the window at (0, 0).
    out += WindowBody(*w, w->rect);
    out += "</svg>\n";
    return out;
}

}  // namespace hostcore
