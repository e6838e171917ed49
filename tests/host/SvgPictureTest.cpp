// The SVG picture of a graphics window: well-formed, every drawn element where the window drew
// it, texts escaped, nothing active or external in it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <utility>

#include "host/Mesh.h"
#include "host/core/SvgPicture.h"
#include "host/TextConvert.h"
#include "host/Viewport.h"
#include "tests/support/MiniXml.h"
#include "tests/support/TestHost.h"

namespace {

using Segment = std::pair<std::pair<long, long>, std::pair<long, long>>;

// The segments a path of M, m, l and h commands draws, each with its ends in order.
std::set<Segment> PathSegments(const std::string& d) {
    // M and m move the pen, absolutely and relatively, without drawing. Every other command letter
    // is read as a relative line: h takes one number and the rest take two.
    std::set<Segment> out;
    std::istringstream in(d);
    long x = 0, y = 0;
    char cmd = 0;
    // Parsing stops at the first read that fails, including the end of the string.
    while (in >> cmd) {
        long a = 0, b = 0;
        // For h, b stays 0, so the line is horizontal.
        if (cmd == 'h') {
            in >> a;
            b = 0;
        } else {
            in >> a >> b;
        }
        if (cmd == 'M') {
            x = a;
            y = b;
            continue;
        }
        if (cmd == 'm') {
            x += a;
            y += b;
            continue;
        }
        std::pair<long, long> from{x, y}, to{x + a, y + b};
        // The smaller end is stored first, so a segment compares equal whichever way it was drawn.
        out.insert(from < to ? Segment{from, to} : Segment{to, from});
        x += a;
        y += b;
    }
    return out;
}

TEST(SvgPicture, ShowsWhatTheWindowDrewAndEscapesEveryText) {
    GraphicsWindow gw;
    gw.SetSize(200, 100);
    // With this camera, vertex (10, 0) lands on pixel (110, 50) and vertex (0, 10) on pixel (100,
    // 40).
    viewport::Camera camera;  // 1 pixel a unit, origin at (100, 50), y up
    gw.SetCamera(camera);

    // Two triangles sharing an edge, and one that falls on a single pixel.
    Mesh mesh;
    mesh.setNumVerts(6);
    mesh.setNumFaces(3);
    Point3* v = mesh.getVertPtr();
    v[0] = {0, 0, 0};
    v[1] = {10, 0, 0};
    v[2] = {0, 10, 0};
    v[3] = {10, 10, 0};
    v[4] = {30, 30, 0};
    // Vertex 4 maps to (130, 20), and vertex 5 to (130.2, 19.9), which rounds to the same pixel.
    // The triangle {4, 5, 4} therefore covers a single pixel.
    v[5] = {30.2f, 30.1f, 0};
    MeshFace* f = mesh.getFacePtr();
    f[0] = {{0, 1, 2}, 0, 0};
    f[1] = {{1, 3, 2}, 0, 0};
    f[2] = {{4, 5, 4}, 0, 0};
    gw.setColor(LINE_COLOR, 1, 0, 0);
    gw.mesh(mesh, false);

    const Point3 square[4] = {{-20, -20, 0}, {-10, -20, 0}, {-10, -10, 0}, {-20, -10, 0}};
    gw.setColor(LINE_COLOR, 0, 0, 0.5f);
    // FALSE makes the open polyline element and TRUE makes the polygon, as the later assertions
    // expect.
    gw.polyline(4, square, nullptr, FALSE, nullptr);
    gw.polyline(4, square, nullptr, TRUE, nullptr);
    // Besides markup, an ampersand and quotes, the text holds the control character U+0001, which
    // XML cannot carry. It is expected back as U+FFFD.
    const std::wstring hostile = L"<script>alert(1)</script> & \"q\" 'a' \x01";
    const IPoint3 at{5, 6, 0};
    gw.wText(&at, hostile.c_str());

    const std::wstring caption = L"C:\\R&D's \"shot\"\\<b>.hmf \u2014 frame 3";
    const std::string svg = hostcore::SvgPicture(gw, caption);
    std::string error;
    // ParseXml returns null and fills error when the SVG is not well-formed.
    auto root = qs_test::ParseXml(svg, error);
    ASSERT_NE(root, nullptr) << error << "\n" << svg;
    EXPECT_EQ(root->name, "svg");
    EXPECT_EQ(root->attributes.at("width"), "200");

    // Nothing that runs or loads: no script, style or foreign element, no reference, no handler.
    const std::function<void(const qs_test::XmlElement&)> inert =
        [&](const qs_test::XmlElement& e) {
            for (const char* banned : {"script", "style", "foreignObject", "image", "use", "a"})
                EXPECT_NE(e.name, banned);
            for (const auto& [name, value] : e.attributes) {
                EXPECT_EQ(name.find("href"), std::string::npos) << name;
                // Checking rfind("on", 0) for 0 catches any attribute whose name begins with "on",
                // the form of event handlers.
                EXPECT_NE(name.rfind("on", 0), 0u) << name;
                // A value containing url( could reference something outside the picture.
                EXPECT_EQ(value.find("url("), std::string::npos) << value;
            }
            for (const auto& c : e.children)
                inert(*c);
        };
    inert(*root);

    const std::string captionUtf8 = WideToUtf8(caption);
    // The caption appears once as the title and again as the last text element.
    ASSERT_EQ(root->FindAll("title").size(), 1u);
    EXPECT_EQ(root->FindAll("title")[0]->text, captionUtf8);

    const auto paths = root->FindAll("path");
    ASSERT_EQ(paths.size(), 1u);
    // The line colour (1, 0, 0) is written as #ff0000.
    EXPECT_EQ(paths[0]->attributes.at("stroke"), "#ff0000");
    // The shared edge once, the one-pixel triangle not at all.
    const std::set<Segment> expected{{{100, 50}, {110, 50}},
                                     {{100, 40}, {100, 50}},
                                     {{100, 40}, {110, 50}},
                                     {{110, 40}, {110, 50}},
                                     {{100, 40}, {110, 40}}};
    EXPECT_EQ(PathSegments(paths[0]->attributes.at("d")), expected);

    const auto open = root->FindAll("polyline");
    const auto closed = root->FindAll("polygon");
    ASSERT_EQ(open.size(), 1u);
    ASSERT_EQ(closed.size(), 1u);
    // Corner (-20, -20) maps to (100 - 20, 50 + 20) = (80, 70), because y points up.
    EXPECT_EQ(open[0]->attributes.at("points"), "80.0,70.0 90.0,70.0 90.0,60.0 80.0,60.0");
    EXPECT_EQ(open[0]->attributes.at("stroke"), "#000080");
    // The closed outline is drawn unfilled.
    EXPECT_EQ(closed[0]->attributes.at("fill"), "none");

    const auto texts = root->FindAll("text");
    ASSERT_EQ(texts.size(), 2u);  // the drawn text and the caption
    // The parser undoes the escaping, so the text returns as drawn. The control character becomes
    // EF BF BD, which is U+FFFD in UTF-8.
    EXPECT_EQ(texts[0]->text, "<script>alert(1)</script> & \"q\" 'a' \xEF\xBF\xBD");
    EXPECT_EQ(texts[0]->attributes.at("x"), "5");
    EXPECT_EQ(texts[0]->attributes.at("y"), "6");
    // textLength is the width the window recorded for the text.
    EXPECT_EQ(texts[0]->attributes.at("textLength"), std::to_string(gw.Texts()[0].size.cx));
    EXPECT_EQ(texts[1]->text, captionUtf8);
}

TEST(SvgPicture, VertexTicksAreOneMarkPerPixel) {
    GraphicsWindow gw;
    // The default camera puts the origin at pixel (320, 240), one pixel per unit, with y up:
    // vertex (5, 5) lands on (325, 235).
    gw.SetCamera(viewport::Camera{});
    Mesh mesh;
    mesh.setNumVerts(3);
    Point3* v = mesh.getVertPtr();
    v[0] = {0, 0, 0};
    // Vertex (0.1, 0.1) falls on the origin's pixel, so it adds no second tick there.
    v[1] = {0.1f, 0.1f, 0};
    v[2] = {5, 5, 0};
    gw.mesh(mesh, true);
    std::string error;
    auto root = qs_test::ParseXml(hostcore::SvgPicture(gw, L"ticks"), error);
    ASSERT_NE(root, nullptr) << error;
    // Each tick is a one-pixel horizontal segment starting at the vertex's pixel.
    const std::set<Segment> expected{{{320, 240}, {321, 240}}, {{325, 235}, {326, 235}}};
    EXPECT_EQ(PathSegments(root->FindAll("path")[0]->attributes.at("d")), expected);
}

}  // namespace
