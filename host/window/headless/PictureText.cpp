// Laying out a control's text for the window pictures.
#include "host/window/headless/PictureText.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace headless::picture_text {
namespace {

constexpr long long kUnitsPerEm = 2048;
constexpr long long kTabUnits = kTabStop * kUnitsPerEm;

// Advances of the printable ASCII characters, from ' ' to '~', in 1/2048 em, of a wide
// sans-serif face: a narrower face only leaves more room at a line's end.
constexpr std::uint16_t kAdvances[] = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
static_assert(std::size(kAdvances) == 95);

bool IsLowSurrogate(wchar_t c) {
    return sizeof(wchar_t) == 2 && c >= 0xDC00 && c <= 0xDFFF;
}

// Advance of one character in 1/2048 em; a pair of UTF-16 units counts once.
long long Advance(wchar_t c) {
    const auto code = static_cast<std::uint32_t>(c);
    if (code >= 0x20 && code <= 0x7E)
        return kAdvances[code - 0x20];
    if (IsLowSurrogate(c))
        return 0;
    if (code >= 0x2E80)  // the wide scripts of East Asia and beyond
        return kUnitsPerEm;
    return 1303;  // a digit's width for the rest
}

// The pen, in 1/(2048 * font size) pixels, after `c` drawn at `x`.
long long After(long long x, wchar_t c) {
    if (c == L'\t')
        return (x / kTabUnits + 1) * kTabUnits;
    return x + Advance(c) * kFontSize;
}

std::vector<std::wstring> Paragraphs(const std::wstring& text) {
    std::vector<std::wstring> paragraphs(1);
    for (wchar_t c : text) {
        if (c == L'\n')
            paragraphs.emplace_back();
        else if (c != L'\r')
            paragraphs.back() += c;
    }
    return paragraphs;
}

size_t SkipSpaces(const std::wstring& p, size_t i) {
    while (i < p.size() && p[i] == L' ')
        ++i;
    return i;
}

size_t WordEnd(const std::wstring& p, size_t i) {
    while (i < p.size() && p[i] != L' ')
        ++i;
    return i;
}

struct Break {
    size_t end;   // the line is [start, end)
    size_t next;  // where the next line starts
};

// The first line of `p` from `start` within `limit`.
Break NextBreak(const std::wstring& p, size_t start, long long limit, Wrap wrap) {
    long long x = 0;
    size_t space = std::wstring::npos;  // the last space after some word on this line
    bool word = false;
    for (size_t i = start; i < p.size(); ++i) {
        x = After(x, p[i]);
        if (p[i] == L' ') {
            if (word)
                space = i;
            continue;  // a space may hang past the edge
        }
        word = true;
        if (x <= limit)
            continue;
        if (space != std::wstring::npos && wrap != Wrap::None)
            return {space, SkipSpaces(p, space)};
        // A pair's second unit takes no room, so `i` never falls inside a pair.
        size_t cut = i;
        if (wrap == Wrap::None)
            return {cut, p.size()};
        if (wrap == Wrap::Words)
            return {cut, SkipSpaces(p, WordEnd(p, i))};
        if (cut == start) {  // at least one character a line
            ++cut;
            if (cut < p.size() && IsLowSurrogate(p[cut]))
                ++cut;
        }
        return {cut, cut};
    }
    return {p.size(), p.size()};
}

Line Runs(const std::wstring& text) {
    Line line;
    long long x = 0;
    bool open = false;
    for (wchar_t c : text) {
        if (c == L'\t') {
            open = false;
        } else {
            if (!open)
                line.push_back({static_cast<int>(x / kUnitsPerEm), {}});
            open = true;
            line.back().text += c;
        }
        x = After(x, c);
    }
    return line;
}

std::wstring WithoutTrailingSpaces(std::wstring text) {
    while (!text.empty() && text.back() == L' ')
        text.pop_back();
    return text;
}

}  // namespace

int TextWidth(const std::wstring& text) {
    long long x = 0;
    for (wchar_t c : text)
        x = After(x, c);
    return static_cast<int>((x + kUnitsPerEm - 1) / kUnitsPerEm);
}

std::vector<Line> LayOut(const std::wstring& text, int width, int height, Wrap wrap) {
    const size_t most = static_cast<size_t>(std::max(1, height / kLineHeight));
    const long long limit = static_cast<long long>(std::max(width, 0)) * kUnitsPerEm;
    std::vector<Line> lines;
    for (const std::wstring& p : Paragraphs(text)) {
        size_t start = 0;
        do {
            if (lines.size() == most)
                return lines;
            const Break b = NextBreak(p, start, limit, wrap);
            lines.push_back(Runs(WithoutTrailingSpaces(p.substr(start, b.end - start))));
            start = b.next;
        } while (start < p.size());
    }
    return lines;
}

}  // namespace headless::picture_text
