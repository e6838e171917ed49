// Text in the window pictures laid out as the window system lays out a control's text: in the
// dialog font (11 pixels, a 13-pixel line), broken at '\n' and, where the control wraps, at
// spaces to the box's width, tabs advanced to the next tab stop, lines past the box's height
// left out. Widths are measured with the advances of a wide sans-serif face, so that a line
// laid out here stays inside its box in whichever sans-serif face the picture is shown.
#pragma once

#include <string>
#include <vector>

namespace headless::picture_text {

constexpr int kFontSize = 11;
constexpr int kLineHeight = 13;
constexpr int kBaseline = 10;  // below a line's top
// Tab stops every 8 average character widths (32 dialog units), as list and edit controls
// place them.
constexpr int kTabStop = 48;

enum class Wrap {
    None,            // one line per '\n'; what passes the box's right edge is cut
    Words,           // static controls: broken at spaces; a word wider than the box is cut
    WordsAndLetters  // edit controls: broken at spaces, a word wider than the box where it ends
};

// A run of a line between tabs, `x` pixels from the line's start.
struct Run {
    int x = 0;
    std::wstring text;
};
using Line = std::vector<Run>;  // an empty line has no runs

// Pixels `text` takes on one line, tabs advanced to their stops.
int TextWidth(const std::wstring& text);

// The lines a box `width` by `height` pixels shows of `text`; the first line is shown even
// when the box is lower than a line.
std::vector<Line> LayOut(const std::wstring& text, int width, int height, Wrap wrap);

}  // namespace headless::picture_text
