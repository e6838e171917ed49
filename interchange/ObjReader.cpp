// Wavefront OBJ: the statements a mesh needs (v, vt, f, s), each checked as it is read.
#include "ObjReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include <fmt/format.h>

#include "LineSource.h"
#include "cachefile/ByteSource.h"
#include "cachefile/Format.h"

namespace interchange {
namespace {

// Host face flags: which of the face's three edges are drawn.
constexpr std::uint32_t kEdgeA = 0x1;  // v0 to v1
constexpr std::uint32_t kEdgeB = 0x2;  // v1 to v2
constexpr std::uint32_t kEdgeC = 0x4;  // v2 to v0
// A face corner that names no texture vertex, until the end of the file decides.
constexpr std::uint32_t kNoUV = std::numeric_limits<std::uint32_t>::max();

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

// Splits off the next blank-separated word; empty at the end of the line.
std::string_view NextWord(std::string_view& rest) {
    size_t b = 0;
    while (b < rest.size() && IsBlank(rest[b]))
        ++b;
    size_t e = b;
    while (e < rest.size() && !IsBlank(rest[e]))
        ++e;
    std::string_view word = rest.substr(b, e - b);
    rest.remove_prefix(e);
    return word;
}

bool ParseFloat(std::string_view word, float& value) {
    // from_chars takes no leading '+', which some writers emit.
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

bool ParseInt(std::string_view word, std::int64_t& value) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size() && !word.empty();
}

// The largest index a file's faces name, with the line that named it first: checked against
// the count the whole file defines once it has been read.
struct IndexUse {
    std::int64_t max = -1;
    std::int64_t line = 0;
};

class ObjParser {
public:
    ObjParser(const std::string& name, ObjMesh& mesh) : name_(name), mesh_(mesh) {}

    ReadStatus Statement(std::string_view text, std::int64_t line) {
        line_ = line;
        std::string_view rest = text;
        const std::string_view keyword = NextWord(rest);
        if (keyword.empty() || keyword.front() == '#')
            return ReadStatus::Ok();
        if (keyword == "v")
            return Element(rest, 3, "a vertex", mesh_.verts);
        if (keyword == "vt")
            return Element(rest, 1, "a texture vertex", mesh_.tverts);
        if (keyword == "f")
            return Face(rest);
        if (keyword == "s")
            return Smoothing(rest);
        if (keyword == "l" || keyword == "p" || keyword == "curv" || keyword == "curv2" ||
            keyword == "surf")
            ++mesh_.skippedElements;
        // Normals, groups, objects, materials and the rest do not shape the mesh.
        return ReadStatus::Ok();
    }

    ReadStatus Finish() {
        if (verts_.max >= static_cast<std::int64_t>(mesh_.verts.size()))
            return Error(verts_.line, fmt::format("vertex {} does not exist (the file has {})",
                                                  verts_.max + 1, mesh_.verts.size()));
        if (tverts_.max >= static_cast<std::int64_t>(mesh_.tverts.size()))
            return Error(tverts_.line,
                         fmt::format("texture vertex {} does not exist (the file has {})",
                                     tverts_.max + 1, mesh_.tverts.size()));
        SettleTextureFaces();
        return ReadStatus::Ok();
    }

private:
    ReadStatus Error(std::int64_t line, const std::string& what) const {
        return ReadStatus::Error(fmt::format("{}:{}: {}", name_, line, what));
    }
    ReadStatus Error(const std::string& what) const { return Error(line_, what); }

    // Up to three finite numbers; `need` of them at least, the others 0.
    ReadStatus Numbers(std::string_view rest, int need, const char* what, Point3& p) {
        float xyz[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            const std::string_view word = NextWord(rest);
            if (word.empty()) {
                if (i < need)
                    return Error(fmt::format("{} needs {} numbers", what, need));
                break;
            }
            if (!ParseFloat(word, xyz[i]))
                return Error(fmt::format("{} has \"{}\" where a number belongs", what, word));
            if (!std::isfinite(xyz[i]))
                return Error(fmt::format("{} has {}, not a finite number", what, word));
        }
        p = {xyz[0], xyz[1], xyz[2]};
        return ReadStatus::Ok();
    }

    // "v x y z" or "vt u [v [w]]", appended to `into`.
    ReadStatus Element(std::string_view rest, int need, const char* what,
                       std::vector<Point3>& into) {
        Point3 p;
        if (ReadStatus s = Numbers(rest, need, what, p); !s)
            return s;
        into.push_back(p);
        return ReadStatus::Ok();
    }

    // An index as written (from 1, or negative counting back from the last defined) as an
    // index from 0. Forward references are allowed and checked when the file has been read.
    ReadStatus Resolve(std::string_view word, std::size_t defined, IndexUse& use, const char* what,
                       std::uint32_t& index) {
        std::int64_t n = 0;
        if (!ParseInt(word, n))
            return Error(fmt::format("a face has \"{}\" where a {} index belongs", word, what));
        if (n == 0)
            return Error(fmt::format("a face names {} 0; indices count from 1", what));
        const std::int64_t zeroBased = n > 0 ? n - 1 : static_cast<std::int64_t>(defined) + n;
        if (zeroBased < 0)
            return Error(fmt::format("a face names {} {}, before the first ({} defined so far)",
                                     what, n, defined));
        if (zeroBased >= kNoUV)
            return Error(fmt::format("a face names {} {}, more than a cache can hold", what, n));
        if (zeroBased > use.max) {
            use.max = zeroBased;
            use.line = line_;
        }
        index = static_cast<std::uint32_t>(zeroBased);
        return ReadStatus::Ok();
    }

    // One corner: "v", "v/vt", "v//vn" or "v/vt/vn".
    ReadStatus Corner(std::string_view word, std::uint32_t& v, std::uint32_t& vt) {
        const size_t slash = word.find('/');
        if (ReadStatus s = Resolve(word.substr(0, slash), mesh_.verts.size(), verts_, "vertex", v);
            !s)
            return s;
        vt = kNoUV;
        if (slash == std::string_view::npos)
            return ReadStatus::Ok();
        std::string_view after = word.substr(slash + 1);
        const std::string_view uv = after.substr(0, after.find('/'));
        if (uv.empty())
            return ReadStatus::Ok();
        return Resolve(uv, mesh_.tverts.size(), tverts_, "texture vertex", vt);
    }

    ReadStatus Face(std::string_view rest) {
        corners_.clear();
        uvCorners_.clear();
        for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
            std::uint32_t v = 0, vt = 0;
            if (ReadStatus s = Corner(word, v, vt); !s)
                return s;
            corners_.push_back(v);
            uvCorners_.push_back(vt);
        }
        if (corners_.size() < 3)
            return Error(fmt::format("a face needs three vertices at least; this one has {}",
                                     corners_.size()));
        const size_t withUV = std::count_if(uvCorners_.begin(), uvCorners_.end(),
                                            [](std::uint32_t t) { return t != kNoUV; });
        if (withUV != 0 && withUV != uvCorners_.size())
            return Error("a face gives texture coordinates for some corners and not others");
        if (withUV == 0 && mesh_.facesWithoutUVs++ == 0)
            mesh_.firstFaceWithoutUVsLine = line_;
        if (corners_.size() > 3 && mesh_.fannedPolygons++ == 0)
            mesh_.firstFannedLine = line_;
        AddFan();
        return ReadStatus::Ok();
    }

    // Triangles (c0, ci, ci+1): the polygon's own edges drawn, the diagonals hidden.
    void AddFan() {
        const size_t n = corners_.size();
        for (size_t i = 1; i + 1 < n; ++i) {
            std::uint32_t flags = kEdgeB;
            if (i == 1)
                flags |= kEdgeA;
            if (i + 2 == n)
                flags |= kEdgeC;
            mesh_.faces.push_back({{corners_[0], corners_[i], corners_[i + 1]}, smoothing_, flags});
            mesh_.tvFaces.push_back({{uvCorners_[0], uvCorners_[i], uvCorners_[i + 1]}});
        }
    }

    // "s off", "s 0" or "s N": group N as one of the host's 32 smoothing-group bits.
    ReadStatus Smoothing(std::string_view rest) {
        const std::string_view word = NextWord(rest);
        std::int64_t group = 0;
        smoothing_ = 0;
        if (word != "off" && ParseInt(word, group) && group > 0)
            smoothing_ = 1u << ((group - 1) % 32);
        return ReadStatus::Ok();
    }

    // Every face keeps a texture face when any has one: the others take a texture vertex at
    // (0, 0), added for them. Without any, the file's texture vertices are not used.
    void SettleTextureFaces() {
        const auto faces = static_cast<std::int64_t>(mesh_.faces.size());
        const std::int64_t fannedWithoutUVs =
            std::count_if(mesh_.tvFaces.begin(), mesh_.tvFaces.end(),
                          [](const cachewriter::TVFaceRecord& f) { return f.t[0] == kNoUV; });
        if (fannedWithoutUVs == faces) {
            mesh_.tverts.clear();
            mesh_.tvFaces.clear();
            mesh_.facesWithoutUVs = 0;
            return;
        }
        if (fannedWithoutUVs == 0)
            return;
        const auto zero = static_cast<std::uint32_t>(mesh_.tverts.size());
        mesh_.tverts.push_back({0, 0, 0});
        for (cachewriter::TVFaceRecord& f : mesh_.tvFaces)
            if (f.t[0] == kNoUV)
                f = {{zero, zero, zero}};
    }

    const std::string& name_;
    ObjMesh& mesh_;
    std::int64_t line_ = 0;
    std::uint32_t smoothing_ = 0;
    IndexUse verts_;
    IndexUse tverts_;
    std::vector<std::uint32_t> corners_;
    std::vector<std::uint32_t> uvCorners_;
};

// The text encoding the first bytes show when it is not UTF-8: a byte-order mark, or the NUL
// bytes of UTF-16 or UTF-32 text without one. Null for UTF-8 (or ASCII).
const char* WideEncoding(const unsigned char* b, size_t n) {
    const auto at = [&](size_t i) { return i < n ? int{b[i]} : -1; };
    if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0)
        return "UTF-32 (little-endian)";
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF)
        return "UTF-32 (big-endian)";
    if (at(0) == 0xFF && at(1) == 0xFE)
        return "UTF-16 (little-endian)";
    if (at(0) == 0xFE && at(1) == 0xFF)
        return "UTF-16 (big-endian)";
    // Without a mark: an ASCII character (as an OBJ starts) beside NUL bytes.
    const auto text = [&](size_t i) { return at(i) == '\t' || (at(i) >= 0x20 && at(i) < 0x7F); };
    if (n >= 4 && text(0) && at(1) == 0 && at(2) == 0 && at(3) == 0)
        return "UTF-32 (little-endian)";
    if (n >= 4 && at(0) == 0 && at(1) == 0 && at(2) == 0 && text(3))
        return "UTF-32 (big-endian)";
    if (n >= 2 && text(0) && at(1) == 0)
        return "UTF-16 (little-endian)";
    if (n >= 2 && at(0) == 0 && text(1))
        return "UTF-16 (big-endian)";
    return nullptr;
}

ReadStatus NotUtf8(const std::string& name, const char* encoding) {
    return ReadStatus::Error(fmt::format(
        "{}: the text is {}; an OBJ is read as UTF-8 text (save it as UTF-8)", name, encoding));
}

}  // namespace

ReadStatus ReadObj(ByteSource& source, const std::string& name, ObjMesh& mesh) {
    mesh = ObjMesh();
    // Text in another encoding would read as no statements at all, or as statements cut
    // apart by NUL bytes: refused, naming the encoding. A UTF-8 byte-order mark is passed over.
    unsigned char head[hmf::kMagicSize] = {};
    const size_t headSize =
        static_cast<size_t>(std::min<std::uint64_t>(source.Remaining(), sizeof head));
    if (!source.Read(head, headSize) || !source.SeekTo(0))
        return ReadStatus::Error(name + ": could not be read");
    // The other files a command takes, given in the OBJ's place.
    const std::string_view start(reinterpret_cast<const char*>(head), headSize);
    if (start == hmf::kMagic)
        return ReadStatus::Error(name + ": a cache file, not an OBJ");
    if (start.starts_with(std::string_view("POINTCACHE2\0", 12)))
        return ReadStatus::Error(name + ": a PC2 point cache, not an OBJ");
    if (const char* encoding = WideEncoding(head, headSize))
        return NotUtf8(name, encoding);
    if (headSize >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        source.Skip(3);
    ObjParser parser(name, mesh);
    LineSource lines(source);
    std::string line;
    while (lines.Next(line)) {
        if (line.find('\0') != std::string::npos)
            return ReadStatus::Error(
                fmt::format("{}:{}: a NUL byte: not OBJ text (a binary file, or text in UTF-16 "
                            "or UTF-32); an OBJ is read as UTF-8 text",
                            name, lines.LineNumber()));
        if (ReadStatus s = parser.Statement(line, lines.LineNumber()); !s)
            return s;
    }
    return parser.Finish();
}

std::vector<std::string> ObjWarnings(const ObjMesh& mesh, const std::string& name) {
    std::vector<std::string> warnings;
    if (mesh.fannedPolygons != 0)
        warnings.push_back(fmt::format(
            "{}:{}: {} {} of more than three vertices triangulated as fans (this line's first)",
            name, mesh.firstFannedLine, mesh.fannedPolygons,
            mesh.fannedPolygons == 1 ? "polygon" : "polygons"));
    if (mesh.facesWithoutUVs != 0)
        warnings.push_back(fmt::format(
            "{}:{}: {} {} without texture coordinates given texture vertex (0, 0) (this line's "
            "first)",
            name, mesh.firstFaceWithoutUVsLine, mesh.facesWithoutUVs,
            mesh.facesWithoutUVs == 1 ? "face" : "faces"));
    if (mesh.skippedElements != 0)
        warnings.push_back(fmt::format("{}: {} line, point or curve {} left out", name,
                                       mesh.skippedElements,
                                       mesh.skippedElements == 1 ? "statement" : "statements"));
    return warnings;
}

}  // namespace interchange
