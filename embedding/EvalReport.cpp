// Hashes and JSON text of an evaluated frame. Numbers are written here rather than through a
// JSON library so that a float prints as the shortest text that reads back as that float.
#include "embedding/EvalReport.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "host/Mesh.h"

namespace quillstream {

// Feeds the least significant byte first, so the hash does not depend on the machine's byte order:
// 0x01020304 is fed as 04, 03, 02, 01.
void Fnv1a64::AddU32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        AddByte(static_cast<unsigned char>(v >> (8 * i)));
}

void Fnv1a64::AddFloat(float f) {
    // Hashes the float's exact bit pattern, so 0.0 and -0.0 hash differently, as do NaNs with
    // different bits.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    AddU32(bits);
}

namespace {

// Feeds x, y, then z for each point in order, 12 bytes a point; a count of zero leaves the offset
// basis.
std::uint64_t HashPoints(const Point3* p, int count) {
    Fnv1a64 h;
    for (int i = 0; i < count; ++i) {
        h.AddFloat(p[i].x);
        h.AddFloat(p[i].y);
        h.AddFloat(p[i].z);
    }
    return h.Value();
}

void AppendPoint(std::string& out, const Point3& p) {
    out += '[';
    out += JsonFloat(p.x);
    out += ',';
    out += JsonFloat(p.y);
    out += ',';
    out += JsonFloat(p.z);
    out += ']';
}

}  // namespace

// Each array has its own hash, so a change to texture faces leaves the vertex and face hashes as
// they were.
MeshHashes HashMesh(const Mesh& mesh) {
    MeshHashes r;
    r.verts = HashPoints(mesh.getVertPtr(), mesh.getNumVerts());
    r.tverts = HashPoints(mesh.getTVertPtr(), mesh.getNumTVerts());
    Fnv1a64 faces;
    const MeshFace* f = mesh.getFacePtr();
    for (int i = 0; i < mesh.getNumFaces(); ++i) {
        for (std::uint32_t v : f[i].v)
            faces.AddU32(v);
        faces.AddU32(f[i].smGroup);
        faces.AddU32(f[i].flags);
    }
    r.faces = faces.Value();
    Fnv1a64 tvFaces;
    const TVFace* tf = mesh.getTVFacePtr();
    for (int i = 0; i < mesh.getNumTVFaces(); ++i)
        for (std::uint32_t t : tf[i].t)
            tvFaces.AddU32(t);
    r.tvFaces = tvFaces.Value();
    return r;
}

std::string HashText(std::uint64_t hash) {
    static const char kDigits[] = "0123456789abcdef";
    // Starts from sixteen zeros and fills from the last digit up, shifting four bits a step, so
    // leading zeros stay: 0x1f gives "000000000000001f".
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        s[static_cast<size_t>(i)] = kDigits[hash & 0xf];
    return s;
}

std::string FloatText(float f) {
    char buf[32];
    // With no format or precision given, to_chars writes the shortest round-trip form, which fits
    // well within 32 bytes for a float.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

std::string JsonFloat(float f) {
    // JSON has no literal for NaN or infinity, so those values become null.
    return std::isfinite(f) ? FloatText(f) : "null";
}

std::string PointText(const Point3& p) {
    std::string s("(");
    s.append(FloatText(p.x)).append(", ").append(FloatText(p.y)).append(", ");
    s.append(FloatText(p.z)).append(")");
    return s;
}

std::string TimeText(TimeValue t) {
    // The infinite ends are checked first, because to_string would print them as ordinary tick
    // counts.
    if (t == TIME_NegInfinity)
        return "-infinity";
    if (t == TIME_PosInfinity)
        return "infinity";
    return std::to_string(t);
}

std::string DoubleText(double d) {
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::string FrameJson(const FrameReport& r, bool withChanged, const Mesh* verts) {
    // Every integer field is widened to 64 bits before it is printed.
    auto num = [](std::int64_t v) { return std::to_string(v); };
    auto flag = [](bool b) { return b ? "true" : "false"; };
    std::string s;
    s += "{\"sceneTime\":" + num(r.sceneTime);
    s += ",\"cacheTime\":" + num(r.cacheTime);
    s += ",\"index\":" + num(r.index);
    s += ",\"built\":";
    s += flag(r.built);
    s += ",\"failed\":";
    s += flag(r.Failed());
    // Validity is printed as a two-element array of start and end.
    s += ",\"validity\":[" + num(r.validity.Start()) + "," + num(r.validity.End()) + "]";
    s += ",\"numVerts\":" + num(r.numVerts);
    s += ",\"numFaces\":" + num(r.numFaces);
    s += ",\"numTVerts\":" + num(r.numTVerts);
    s += ",\"bounds\":{\"min\":";
    AppendPoint(s, r.bounds.pmin);
    s += ",\"max\":";
    AppendPoint(s, r.bounds.pmax);
    s += "}";
    // Hashes are written as hex strings, because 64-bit values go beyond the exact integer range
    // of readers that parse JSON numbers as doubles.
    if (r.hashed) {
        s += ",\"hash\":{\"verts\":\"" + HashText(r.hashes.verts) + "\",\"faces\":\"" +
             HashText(r.hashes.faces) + "\",\"tverts\":\"" + HashText(r.hashes.tverts) +
             "\",\"tvFaces\":\"" + HashText(r.hashes.tvFaces) + "\"}";
    }
    if (withChanged) {
        s += ",\"changed\":{\"verts\":";
        s += flag(r.vertsChanged);
        s += ",\"faces\":";
        s += flag(r.facesChanged);
        s += "}";
    }
    if (verts) {
        s += ",\"verts\":[";
        const Point3* p = verts->getVertPtr();
        for (int i = 0; i < verts->getNumVerts(); ++i) {
            // A comma goes before every point after the first, so the array has no trailing comma.
            if (i)
                s += ',';
            AppendPoint(s, p[i]);
        }
        s += "]";
    }
    s += "}";
    return s;
}

}  // namespace quillstream
