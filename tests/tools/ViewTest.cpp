// `quillstream view`: the mesh, gizmo and label drawn as inert SVG, and what it cannot draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/TextConvert.h"
#include "tests/support/MiniXml.h"
#include "tests/support/TestHost.h"
#include "tests/support/ToolProcess.h"

using namespace qs_test;

// Copies wave.hmf to a scratch name holding an ampersand and an apostrophe, then passes a --name
// that is itself markup, so the SVG is well formed only if the path and the name are escaped.
TEST(ViewCommand, ViewDrawsTheMeshGizmoAndLabelAsInertSvg) {
    // A path with an ampersand and a quote, a node name that is markup.
    const std::wstring source = qs_test::ScratchPath(L"R&D's shot.hmf");
    std::wstring example;
    // QS_EXAMPLES_DIR is a narrow literal joined at compile time; it is widened here because the
    // scratch helpers take wide paths.
    ASSERT_TRUE(Utf8ToWide(QS_EXAMPLES_DIR "/wave.hmf", example));
    std::filesystem::copy_file(qs_test::FsPath(example), qs_test::FsPath(source));
    const std::string svg = Scratch(L"frame.svg");
    ToolRun r = Quillstream("view " + Quote(WideToUtf8(source)) + " --frame 3 --svg " + Quote(svg) +
                            " --name \"<script>alert(1)</script>\"");
    // On failure the tool's stderr is printed, which usually names the bad option.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Wrote"), std::string::npos);
    // Written through a temporary name that is gone.
    for (const auto& entry :
         std::filesystem::directory_iterator(qs_test::FsPath(qs_test::ScratchDir())))
        EXPECT_NE(entry.path().extension(), ".partial") << entry.path();

    std::string error;
    // ParseXml fails on unescaped text, so a non-null root already proves the ampersand,
    // apostrophe and angle brackets were escaped.
    auto root = qs_test::ParseXml(Slurp(svg), error);
    ASSERT_NE(root, nullptr) << error;
    EXPECT_TRUE(root->FindAll("script").empty());
    // at(0) throws if there is no title element, which fails the test instead of reading past the
    // end.
    const std::string title = root->FindAll("title").at(0)->text;
    EXPECT_NE(title.find("R&D's shot.hmf"), std::string::npos) << title;
    EXPECT_NE(title.find("frame 3"), std::string::npos) << title;

    const auto paths = root->FindAll("path");
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_GT(paths[0]->attributes.at("d").size(), 100u);
    const auto gizmo = root->FindAll("polyline");
    // Exactly 40 polylines make up the gizmo, and the first of them is read below as its ground
    // ring.
    ASSERT_EQ(gizmo.size(), 40u);
    const auto texts = root->FindAll("text");
    ASSERT_EQ(texts.size(), 2u);
    // The label comes back as literal text rather than as a script element, and the second text
    // repeats the title.
    EXPECT_EQ(texts[0]->text, "<script>alert(1)</script>");
    EXPECT_EQ(texts[1]->text, title);

    // The label is centred on the object's origin, the centre of the gizmo's ground ring.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    // The points attribute is read as "x,y x,y …"; the char consumes each comma, whitespace is
    // skipped by >>, and the loop ends when extraction fails at the end of the string.
    std::istringstream ring(gizmo[0]->attributes.at("points"));
    float x = 0, y = 0;
    char comma = 0;
    while (ring >> x >> comma >> y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // The label's centre is taken as x plus half its textLength and y plus half its font size, and
    // must sit within 1 unit of the ring's bounding-box centre.
    const float labelX = std::stof(texts[0]->attributes.at("x")) +
                         std::stof(texts[0]->attributes.at("textLength")) / 2;
    const float labelY = std::stof(texts[0]->attributes.at("y")) +
                         std::stof(texts[0]->attributes.at("font-size")) / 2;
    EXPECT_NEAR(labelX, (minX + maxX) / 2, 1.0f);
    EXPECT_NEAR(labelY, (minY + maxY) / 2, 1.0f);

    // A second run overwrites the same SVG with --time in place of --frame and with the gizmo and
    // label turned off; only the title text and the mesh path remain.
    ToolRun bare = Quillstream("view " + Quote(WideToUtf8(source)) +
                               " --time 0 --viewport --skip 3 "
                               "--no-gizmo --no-label --svg " +
                               Quote(svg));
    ASSERT_EQ(bare.code, 0) << bare.err;
    root = qs_test::ParseXml(Slurp(svg), error);
    ASSERT_NE(root, nullptr) << error;
    EXPECT_TRUE(root->FindAll("polyline").empty());
    EXPECT_EQ(root->FindAll("text").size(), 1u);
    EXPECT_EQ(root->FindAll("path").size(), 1u);
}

TEST(ViewCommand, ViewRefusesWhatItCannotDraw) {
    const std::string example = Quote(QS_EXAMPLES_DIR "/wave.hmf");
    const std::string svg = Scratch(L"out.svg");
    // Every one of these argument sets is a usage error: exit code 2 with a non-empty stderr.
    for (const std::string& args :
         {"view " + example + " --svg " + Quote(svg), "view " + example + " --frame 0",
          "view " + example + " --frame 0 --time 0 --svg " + Quote(svg),
          "view " + example + " --frame 0 --width 2 --svg " + Quote(svg)}) {
        ToolRun r = Quillstream(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.err, "") << args;
    }
    ToolRun nowhere =
        Quillstream("view " + example + " --frame 0 --svg " + Quote(Scratch(L"no/such/dir.svg")));
    EXPECT_EQ(nowhere.code, 1);
    EXPECT_TRUE(OneErrorLine(nowhere, "quillstream view: " + Scratch(L"no/such/dir.svg") +
                                          " could not be written: No such file or directory"));
    // No refused run may leave the output file behind.
    EXPECT_FALSE(std::filesystem::exists(qs_test::FsPath(qs_test::ScratchPath(L"out.svg"))));
}
