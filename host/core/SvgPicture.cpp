// Writing a graphics window's record as SVG.
#include "host/core/SvgPicture.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "host/TextConvert.h"
#include "host/Viewport.h"

namespace hostcore {
namespace {

// Each channel is clamped to 0..1, scaled to 0..255 and rounded, and a non-finite channel becomes
// 0. For example, 0.5 gives lround(127.5) = 128, written as "80".
std::string Rgb(const Point3& c) {
    const auto channel = [](float v) {
        return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f))
                                : 0;
    };
    return fmt::format("#{:02x}{:02x}{:02x}", channel(c.x), channel(c.y), channel(c.z));
}

// Pixels far outside the window are held at a distance that still draws the right direction.
long Pixel(float v) {
    // A non-finite value maps to the origin, because clamping and rounding need a finite input.
    if (!std::isfinite(v))
        return 0;
    return std::lround(std::clamp(v, -1.0e6f, 1.0e6f));
}

// Uses the same limits as Pixel but keeps one decimal place, so 12.345 is written as "12.3".
std::string Coord(float v) {
    if (!std::isfinite(v))
        return "0";
    return fmt::format("{:.1f}", std::clamp(v, -1.0e6f, 1.0e6f));
}

struct PixelPoint {
    long x, y;
    bool operator==(const PixelPoint&) const = default;
};

// In wireframe mode the endpoints are stored lesser-first, so an edge shared by two faces gives
// one key. In tick mode both ends are the same pixel.
struct EdgeKey {
    PixelPoint a, b;
    bool operator==(const EdgeKey&) const = default;
};

// Folds the four coordinates in order, each by xor and then multiply.
struct EdgeHash {
    size_t operator()(const EdgeKey& e) const {
        std::uint64_t h = 1469598103934665603ull;
        for (long v : {e.a.x, e.a.y, e.b.x, e.b.y})
            h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

// A path of the mesh's edges at whole pixels, written relative to the pen so that runs of
// joined edges cost a few bytes each.
std::string MeshPath(const viewport::DrawnMesh& m) {
    // Vertices are rounded to whole pixels first, so edges that collapse or coincide after
    // rounding compare equal.
    std::vector<PixelPoint> px(m.verts.size());
    for (size_t i = 0; i < m.verts.size(); ++i)
        px[i] = {Pixel(m.verts[i].x), Pixel(m.verts[i].y)};
    std::string d;
    PixelPoint pen{0, 0};
    bool started = false;
    // Only the first move is absolute ("M"); later moves are relative to the pen. With the pen at
    // (10,5), moving to (12,9) writes "m2 4".
    const auto moveTo = [&](PixelPoint p) {
        if (!started)
            d += fmt::format("M{} {}", p.x, p.y);
        else
            d += fmt::format("m{} {}", p.x - pen.x, p.y - pen.y);
        started = true;
        pen = p;
    };
    const auto lineTo = [&](PixelPoint p) {
        d += fmt::format("l{} {}", p.x - pen.x, p.y - pen.y);
        pen = p;
    };
    // Each distinct pixel is drawn once as a one-pixel horizontal stroke. "h1" leaves the pen one
    // pixel to the right, which is why pen.x is advanced: the next relative move must start from
    // there.
    if (m.vertTicks) {
        std::unordered_set<EdgeKey, EdgeHash> seen;
        for (const PixelPoint& p : px)
            if (seen.insert({p, p}).second) {
                moveTo(p);
                d += "h1";
                pen.x += 1;
            }
        return d;
    }
    std::unordered_set<EdgeKey, EdgeHash> seen;
    seen.reserve(m.faces.size());
    // Faces are read as index triples, and a trailing group of fewer than three indices is
    // ignored. Every index must be a valid vertex index, since px is indexed unchecked.
    for (size_t f = 0; f + 2 < m.faces.size(); f += 3) {
        for (int e = 0; e < 3; ++e) {
            // The modulo takes edge 2 back to the first corner, which closes the triangle.
            PixelPoint a = px[m.faces[f + e]], b = px[m.faces[f + (e + 1) % 3]];
            // An edge whose ends round to one pixel draws nothing and is skipped.
            if (a == b)
                continue;
            const EdgeKey key =
                (a.x < b.x || (a.x == b.x && a.y < b.y)) ? EdgeKey{a, b} : EdgeKey{b, a};
            if (!seen.insert(key).second)
                continue;
            // An edge that ends at the pen is reversed so that it continues the run. With the pen
            // at (3,3), the edge (7,1)-(3,3) is written as just "l4 -2".
            if (started && b == pen)
                std::swap(a, b);
            if (!started || !(a == pen))
                moveTo(a);
            lineTo(b);
        }
    }
    return d;
}

// These are the character ranges XML 1.0 allows.
bool XmlAllowed(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

std::string XmlEscape(const std::wstring& text) {
    // Code points first (a UTF-16 pair is one), so that a lone surrogate is replaced too.
    std::wstring clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = static_cast<std::uint32_t>(text[i]);
        // With a 16-bit wchar_t, a high surrogate followed by a low one is kept as a pair. A lone
        // surrogate falls outside the allowed ranges and becomes U+FFFD.
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const auto low = static_cast<std::uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                clean += text[i];
                clean += text[++i];
                continue;
            }
        }
        clean += XmlAllowed(c) ? text[i] : static_cast<wchar_t>(0xFFFD);
    }
    std::string out;
    // Escaping byte by byte after the UTF-8 conversion works because the five special characters
    // are ASCII and never occur inside a multibyte sequence.
    for (char ch : WideToUtf8(clean)) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// Parts are written in this order: header, title, background, then records in their recorded
// order, so later ones paint over earlier ones. The caption comes last so it stays on top.
std::string SvgPicture(const GraphicsWindow& gw, const std::wstring& caption) {
    const int w = gw.Width(), h = gw.Height();
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
        "viewBox=\"0 0 {0} {1}\">\n",
        w, h);
    // The caption is escaped once and reused for both the title and the visible caption.
    const std::string title = XmlEscape(caption);
    out += "<title>";
    out += title;
    out += "</title>\n";
    out += fmt::format("<rect width=\"{}\" height=\"{}\" fill=\"#444444\"/>\n", w, h);
    for (const viewport::DrawRecord& r : gw.Records()) {
        switch (r.kind) {
            case viewport::DrawRecord::MeshDraw: {
                // r.index indexes the window's list for the record's kind.
                const viewport::DrawnMesh& m = gw.Meshes()[r.index];
                out += fmt::format(
                    "<path class=\"mesh\" fill=\"none\" stroke=\"{}\" stroke-width=\"{}\" "
                    "d=\"{}\"/>\n",
                    Rgb(m.color), m.vertTicks ? 2 : 1, MeshPath(m));
                break;
            }
            case viewport::DrawRecord::Polyline: {
                const viewport::DrawnPolyline& p = gw.Polylines()[r.index];
                std::string points;
                for (const Point3& q : p.points) {
                    if (!points.empty())
                        points += ' ';
                    points += Coord(q.x);
                    points += ',';
                    points += Coord(q.y);
                }
                // A closed polyline becomes a polygon, which draws the segment back to the first
                // point.
                out += fmt::format("<{} fill=\"none\" stroke=\"{}\" points=\"{}\"/>\n",
                                   p.closed ? "polygon" : "polyline", Rgb(p.color), points);
                break;
            }
            case viewport::DrawRecord::Text: {
                const viewport::DrawnText& t = gw.Texts()[r.index];
                out += fmt::format(
                    "<text x=\"{}\" y=\"{}\" fill=\"{}\" font-family=\"monospace\" "
                    "font-size=\"{}\" dominant-baseline=\"hanging\" textLength=\"{}\" "
                    "lengthAdjust=\"spacingAndGlyphs\">{}</text>\n",
                    t.at.x, t.at.y, Rgb(t.color), t.size.cy, t.size.cx, XmlEscape(t.text));
                break;
            }
        }
    }
    out +=
        "<text class=\"caption\" x=\"8\" y=\"8\" fill=\"#e0e0e0\" font-family=\"sans-serif\" "
        "font-size=\"13\" dominant-baseline=\"hanging\">";
    out += title;
    out += "</text>\n";
    out += "</svg>\n";
    return out;
}

}  // namespace hostcore
