// The OBJ reader: the mesh a file describes, polygons as fans, and every malformed statement
// refused with its file and line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cachefile/ByteSource.h"
#include "interchange/ObjReader.h"
#include "tests/support/ShotFixtures.h"

namespace {

using interchange::ObjMesh;
using interchange::ReadObj;
using interchange::ReadStatus;

ReadStatus Read(const std::string& text, ObjMesh& mesh) {
    MemorySource source({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    return ReadObj(source, "shot.obj", mesh);
}

TEST(ObjReader, ReadsPositionsTextureCoordinatesAndFacesWithPolygonsAsFans) {
    ObjMesh mesh;
    ASSERT_TRUE(Read(qs_test::QuadAndTriangleObj(), mesh))
        << Read(qs_test::QuadAndTriangleObj(), mesh).message;
    ASSERT_EQ(mesh.verts.size(), 5u);
    EXPECT_EQ(mesh.verts[2].x, 1.0f);
    EXPECT_EQ(mesh.verts[2].y, 1.0f);
    ASSERT_EQ(mesh.tverts.size(), 5u);
    EXPECT_EQ(mesh.tverts[4].x, 0.5f);
    // The quad as (1 2 3) and (1 3 4), its diagonal hidden; then the triangle, all edges drawn.
    ASSERT_EQ(mesh.faces.size(), 3u);
    const std::uint32_t want[3][3] = {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}};
    const std::uint32_t edges[3] = {0x3, 0x6, 0x7};
    for (int f = 0; f < 3; ++f) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(mesh.faces[f].v[k], want[f][k]) << "face " << f;
            EXPECT_EQ(mesh.tvFaces[f].t[k], want[f][k]) << "face " << f;
        }
        EXPECT_EQ(mesh.faces[f].flags, edges[f]) << "face " << f;
        EXPECT_EQ(mesh.faces[f].smGroup, 0x2u);  // group 2
    }
    EXPECT_EQ(mesh.fannedPolygons, 1);
    EXPECT_EQ(mesh.firstFannedLine, 15);
    const auto warnings = interchange::ObjWarnings(mesh, "shot.obj");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("shot.obj:15: 1 polygon of more than three vertices", 0), 0u)
        << warnings[0];
}

TEST(ObjReader, TakesTheIndexFormsAndLineEndsExportersWrite) {
    // Negative (relative) indices, v//vn, a forward reference, CR LF and CR line ends,
    // lines and points left out.
    const std::string text =
        "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\rf -3//1 -2//1 -1//1\nf 1 2 4\nl 1 2\nv +1 1 0\n";
    ObjMesh mesh;
    ASSERT_TRUE(Read(text, mesh)) << Read(text, mesh).message;
    ASSERT_EQ(mesh.faces.size(), 2u);
    EXPECT_EQ(mesh.faces[0].v[2], 2u);
    EXPECT_EQ(mesh.faces[1].v[2], 3u);
    EXPECT_TRUE(mesh.tverts.empty());
    EXPECT_TRUE(mesh.tvFaces.empty());
    EXPECT_EQ(mesh.skippedElements, 1);
}

TEST(ObjReader, FacesWithoutTextureCoordinatesShareOneAtTheOrigin) {
    const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nf 1/1 2/1 3/1\nf 1 2 3\n";
    ObjMesh mesh;
    ASSERT_TRUE(Read(text, mesh));
    ASSERT_EQ(mesh.tverts.size(), 2u);
    EXPECT_EQ(mesh.tvFaces[1].t[0], 1u);
    EXPECT_EQ(mesh.tverts[1].x, 0.0f);
    EXPECT_EQ(mesh.facesWithoutUVs, 1);
    EXPECT_EQ(mesh.firstFaceWithoutUVsLine, 6);
}

TEST(ObjReader, RefusesMalformedStatementsNamingFileAndLine) {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"v 0 0 0\nv nan 0 0\n", "shot.obj:2: a vertex has nan, not a finite number"},
        {"v 0 0 inf\n", "shot.obj:1: a vertex has inf, not a finite number"},
        {"v 0 0\n", "shot.obj:1: a vertex needs 3 numbers"},
        {"v 0 x 0\n", "shot.obj:1: a vertex has \"x\" where a number belongs"},
        {"vt nan\n", "shot.obj:1: a texture vertex has nan, not a finite number"},
        {tri + "f 1 2 9\nf 1 2 3\n", "shot.obj:4: vertex 9 does not exist (the file has 3)"},
        {tri + "f 1 2 0\n", "shot.obj:4: a face names vertex 0; indices count from 1"},
        {tri + "f 1 2 -4\n",
         "shot.obj:4: a face names vertex -4, before the first (3 defined so far)"},
        {tri + "f 1 2\n", "shot.obj:4: a face needs three vertices at least; this one has 2"},
        {tri + "f 1 2 3x\n", "shot.obj:4: a face has \"3x\" where a vertex index belongs"},
        {tri + "vt 0 0\nf 1/1 2/1 3\n",
         "shot.obj:5: a face gives texture coordinates for some corners and not others"},
        {tri + "vt 0 0\nf 1/1 2/2 3/1\n",
         "shot.obj:5: texture vertex 2 does not exist (the file has 1)"},
        {tri + "f 1 2 99999999999\n",
         "shot.obj:4: a face names vertex 99999999999, more than a cache can hold"},
    };
    for (const auto& c : cases) {
        ObjMesh mesh;
        const ReadStatus s = Read(c.text, mesh);
        EXPECT_FALSE(s) << c.text;
        EXPECT_EQ(s.message, c.message) << c.text;
    }
}

// Text in another encoding read as no statements, or lost its first vertex behind a UTF-8
// mark, with success. A UTF-8 mark is passed over; UTF-16 and UTF-32 are refused by name.
TEST(ObjReader, PassesAUtf8MarkAndRefusesWideTextNamingTheEncoding) {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    ObjMesh mesh;
    ASSERT_TRUE(Read("\xEF\xBB\xBF" + tri, mesh));
    EXPECT_EQ(mesh.verts.size(), 3u);
    EXPECT_EQ(mesh.faces.size(), 1u);

    // Each character of `tri` widened to `width` bytes, in either byte order, with or without
    // the byte-order mark.
    const auto wide = [&](int width, bool big, bool mark) {
        std::string out;
        const std::string text = (mark ? std::string("\xEF\xBB\xBF") : "") + tri;
        for (size_t i = 0; i < text.size(); ++i) {
            // The mark is U+FEFF whatever the width.
            unsigned code = static_cast<unsigned char>(text[i]);
            if (mark && i == 0) {
                code = 0xFEFF;
                i += 2;
            }
            for (int b = 0; b < width; ++b) {
                const int shift = 8 * (big ? width - 1 - b : b);
                out += static_cast<char>((code >> shift) & 0xFF);
            }
        }
        return out;
    };
    const struct {
        int width;
        bool big;
        const char* encoding;
    } cases[] = {{2, false, "UTF-16 (little-endian)"},
                 {2, true, "UTF-16 (big-endian)"},
                 {4, false, "UTF-32 (little-endian)"},
                 {4, true, "UTF-32 (big-endian)"}};
    for (const auto& c : cases)
        for (const bool mark : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.encoding << (mark ? " with a mark" : ""));
            const ReadStatus s = Read(wide(c.width, c.big, mark), mesh);
            EXPECT_FALSE(s);
            EXPECT_EQ(s.message, std::string("shot.obj: the text is ") + c.encoding +
                                     "; an OBJ is read as UTF-8 text (save it as UTF-8)");
        }
    EXPECT_EQ(Read(std::string("HALVERSTOKE_MESH\x06\0", 18), mesh).message,
              "shot.obj: a cache file, not an OBJ");
    EXPECT_EQ(Read(std::string("POINTCACHE2\0\1\0\0\0", 16), mesh).message,
              "shot.obj: a PC2 point cache, not an OBJ");
    const ReadStatus s = Read(tri + std::string("v 1\0 1 1\n", 9), mesh);
    EXPECT_EQ(s.message,
              "shot.obj:5: a NUL byte: not OBJ text (a binary file, or text in UTF-16 or UTF-32); "
              "an OBJ is read as UTF-8 text");
}

// Each prefix in an allocation of exactly its size: AddressSanitizer sees any read past it.
// A prefix cut inside a statement reads as a shorter file or fails with its line.
TEST(ObjReader, EveryPrefixReadsOrFailsWithItsLine) {
    const std::string whole = qs_test::QuadAndTriangleObj();
    for (size_t n = 0; n <= whole.size(); ++n) {
        auto bytes = std::make_unique<unsigned char[]>(n);
        std::copy(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n), bytes.get());
        MemorySource source({bytes.get(), n});
        ObjMesh mesh;
        const ReadStatus s = ReadObj(source, "shot.obj", mesh);
        EXPECT_TRUE(s || s.message.rfind("shot.obj:", 0) == 0) << n << ": " << s.message;
    }
}

}  // namespace
