// Writing a cache from Python.
#include "CacheWriting.h"

#include "CacheReading.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ArrayInput.h"
#include "CacheReading.h"
#include "Errors.h"
#include "PathText.h"
#include "cachefile/Format.h"
#include "cachewriter/CacheWriter.h"
#include "host/BinaryFile.h"
#include "host/OutputFile.h"
#include "host/TextConvert.h"

namespace py = pybind11;

namespace qspy {
namespace {

using cachewriter::FaceRecord;
using cachewriter::SampleDesc;
using cachewriter::TVFaceRecord;

// Host face flags: all three edges visible, as a triangle from another application shows them.
constexpr std::uint32_t kAllEdgesVisible = 0x7;

// One sample as given, checked: faces and texture faces already in the writer's records.
struct SampleInput {
    std::vector<Point3> verts;
    std::vector<FaceRecord> faces;
    std::uint64_t faceLimit = 0;
    std::vector<Point3> uvs;
    // Texture faces, given or implied (one texture vertex per vertex); empty without uvs.
    std::vector<TVFaceRecord> uvFaces;
    std::uint64_t uvFaceLimit = 0;
};

std::string SampleName(std::int64_t i) {
    return "sample " + std::to_string(i);
}

bool Given(py::handle h) {
    return h && !h.is_none();
}

std::vector<FaceRecord> FaceRecords(const Triangles& t) {
    std::vector<FaceRecord> out(t.corners.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {{t.corners[i][0], t.corners[i][1], t.corners[i][2]}, 0, kAllEdgesVisible};
    return out;
}

std::vector<TVFaceRecord> TVFaceRecords(const Triangles& t) {
    std::vector<TVFaceRecord> out(t.corners.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {{t.corners[i][0], t.corners[i][1], t.corners[i][2]}};
    return out;
}

// Reads one item: a tuple (vertices, faces[, uvs[, uv_faces]]), or the vertices alone over the
// topology the settings give.
SampleInput ReadItem(py::handle item, const WriteSettings& w, std::int64_t i) {
    const std::string name = SampleName(i);
    py::object verts, faces, uvs, uvFaces;
    if (py::isinstance<py::tuple>(item)) {
        const py::tuple t = py::reinterpret_borrow<py::tuple>(item);
        if (t.size() < 2 || t.size() > 4)
            throw Error(name + " is a tuple of " + std::to_string(t.size()) +
                        " items; give (vertices, faces[, uvs[, uv_faces]]) or the vertices alone");
        verts = t[0];
        faces = t[1];
        uvs = t.size() > 2 ? py::object(t[2]) : py::none();
        uvFaces = t.size() > 3 ? py::object(t[3]) : py::none();
    } else {
        verts = py::reinterpret_borrow<py::object>(item);
        faces = w.faces.value_or(py::none());
        uvs = w.uvs.value_or(py::none());
        uvFaces = w.uvFaces.value_or(py::none());
    }

    SampleInput in;
    in.verts = PointsFrom(verts, name + " vertices", false);
    if (Given(faces)) {
        const Triangles t = TrianglesFrom(faces, name + " faces");
        in.faces = FaceRecords(t);
        in.faceLimit = t.limit;
    }
    if (in.faceLimit > in.verts.size())
        throw Error(name + " faces name vertex " + std::to_string(in.faceLimit - 1) + " of its " +
                    std::to_string(in.verts.size()));
    if (!Given(uvs)) {
        if (Given(uvFaces))
            throw Error(name + " has uv_faces but no uvs");
        return in;
    }
    in.uvs = PointsFrom(uvs, name + " uvs", true);
    if (Given(uvFaces)) {
        const Triangles t = TrianglesFrom(uvFaces, name + " uv_faces");
        if (t.corners.size() != in.faces.size())
            throw Error(name + " has " + std::to_string(t.corners.size()) + " uv_faces for " +
                        std::to_string(in.faces.size()) + " faces; give one per face");
        in.uvFaces = TVFaceRecords(t);
        in.uvFaceLimit = t.limit;
    } else if (in.uvs.size() == in.verts.size()) {
        // One texture vertex per vertex: the texture faces are the faces.
        for (const FaceRecord& f : in.faces)
            in.uvFaces.push_back({{f.v[0], f.v[1], f.v[2]}});
        in.uvFaceLimit = in.faceLimit;
    } else {
        throw Error(name + " has " + std::to_string(in.uvs.size()) + " uvs for " +
                    std::to_string(in.verts.size()) +
                    " vertices; give uv_faces when they are not one per vertex");
    }
    if (in.uvFaceLimit > in.uvs.size())
        throw Error(name + " uv_faces name uv " + std::to_string(in.uvFaceLimit - 1) + " of its " +
                    std::to_string(in.uvs.size()));
    return in;
}

bool SameFaces(const std::vector<FaceRecord>& a, const std::vector<FaceRecord>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const FaceRecord& x, const FaceRecord& y) {
            return std::equal(x.v, x.v + 3, y.v) && x.smGroup == y.smGroup && x.flags == y.flags;
        });
}

bool SameTVFaces(const std::vector<TVFaceRecord>& a, const std::vector<TVFaceRecord>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const TVFaceRecord& x, const TVFaceRecord& y) { return std::equal(x.t, x.t + 3, y.t); });
}

bool SamePoints(const std::vector<Point3>& a, const std::vector<Point3>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Point3& x, const Point3& y) {
        return x.x == y.x && x.y == y.y && x.z == y.z;
    });
}

// A str as UTF-8; a lone surrogate, which UTF-8 cannot hold, and a NUL, which would end the
// text early in the file, are refused.
std::string Utf8Text(py::handle value, const std::string& what) {
    Py_ssize_t size = 0;
    const char* bytes = PyUnicode_AsUTF8AndSize(py::str(value).ptr(), &size);
    if (!bytes) {
        PyErr_Clear();
        throw Error(what + " is not text UTF-8 can hold (a lone surrogate)");
    }
    std::string text(bytes, static_cast<size_t>(size));
    if (text.find('\0') != std::string::npos)
        throw Error(what + " holds a NUL character");
    return text;
}

std::string InfoText(const py::dict& info, const char* key, size_t field) {
    const std::string text = Utf8Text(info[key], std::string("info['") + key + "']");
    if (text.size() + 1 > field)
        throw Error(std::string("info['") + key + "'] takes at most " + std::to_string(field - 1) +
                    " bytes of UTF-8, not " + std::to_string(text.size()));
    return text;
}

cachewriter::InfoTexts InfoTexts(const std::optional<py::dict>& info) {
    cachewriter::InfoTexts t;
    if (!info)
        return t;
    for (const auto& [key, value] : *info) {
        const std::string k = Utf8Text(key, "an info key");
        if (k != "artist" && k != "project" && k != "mesh_name" && k != "meshName" && k != "notes")
            throw Error("info has no text '" + k +
                        "'; it takes artist, project, mesh_name and notes");
        if (!py::isinstance<py::str>(value))
            throw Error("info['" + k + "'] must be a str");
    }
    if (info->contains("artist"))
        t.artist = InfoText(*info, "artist", hmf::kInfoShortTextSize);
    if (info->contains("project"))
        t.project = InfoText(*info, "project", hmf::kInfoShortTextSize);
    for (const char* key : {"mesh_name", "meshName"})
        if (info->contains(key))
            t.meshName = InfoText(*info, key, hmf::kInfoShortTextSize);
    if (info->contains("notes"))
        t.notes = InfoText(*info, "notes", hmf::kInfoNotesSize);
    return t;
}

cachewriter::CacheDesc Head(const WriteSettings& w) {
    if (w.fps < hmf::kMinFps || w.fps > hmf::kMaxFps)
        throw Error("fps must be from " + std::to_string(hmf::kMinFps) + " to " +
                    std::to_string(hmf::kMaxFps) + ", not " + std::to_string(w.fps));
    if (w.steps < hmf::kMinSteps || w.steps > hmf::kMaxSteps)
        throw Error("steps must be from " + std::to_string(hmf::kMinSteps) + " to " +
                    std::to_string(hmf::kMaxSteps) + ", not " + std::to_string(w.steps));
    if (w.startFrame < INT32_MIN || w.startFrame > INT32_MAX)
        throw Error("start_frame must be a 32-bit frame number, not " +
                    std::to_string(w.startFrame));
    cachewriter::CacheDesc c;
    c.version = static_cast<std::uint16_t>(hmf::kReaderVersion);
    c.info = InfoTexts(w.info);
    c.startFrame = static_cast<std::int32_t>(w.startFrame);
    c.endFrame = c.startFrame;  // rewritten once the sample count is known
    c.fps = static_cast<std::uint16_t>(w.fps);
    c.steps = static_cast<std::uint16_t>(w.steps);
    return c;
}

// The samples written so far that later samples may share with: the last to store faces (with
// their texture faces) and the last to store texture vertices. The writer looks them up in the
// description's samples, which hold nothing else.
class SharedArrays {
public:
    explicit SharedArrays(cachewriter::CacheDesc& cache) : cache_(cache) {}

    // Points `s` at the stored arrays equal to its own, and drops its copies of them.
    void Share(SampleDesc& s) const {
        if (const SampleDesc* f = Find(faceOwner_);
            f && SameFaces(s.faces, f->faces) && SameTVFaces(s.tvFaces, f->tvFaces)) {
            s.faceIndex = faceOwner_;
            s.faces = {};
            s.tvFaces = {};
        }
        if (const SampleDesc* t = Find(tvertOwner_); t && SamePoints(s.tverts, t->tverts)) {
            s.tvertIndex = tvertOwner_;
            s.tverts = {};
        }
    }

    // After `s` was written: keeps what it stored for the samples that follow.
    void Keep(SampleDesc&& s) {
        const bool faces = s.faceIndex == hmf::kOwnArray;
        const bool tverts = s.tvertIndex == hmf::kOwnArray;
        if (!faces && !tverts)
            return;
        if (faces)
            faceOwner_ = s.index;
        if (tverts)
            tvertOwner_ = s.index;
        s.verts = {};
        std::erase_if(cache_.samples, [&](const SampleDesc& d) {
            return d.index != faceOwner_ && d.index != tvertOwner_;
        });
        cache_.samples.push_back(std::move(s));
    }

private:
    const SampleDesc* Find(std::int32_t index) const {
        if (index < 0)
            return nullptr;
        for (const SampleDesc& d : cache_.samples)
            if (d.index == index)
                return &d;
        return nullptr;
    }

    cachewriter::CacheDesc& cache_;
    std::int32_t faceOwner_ = -1;
    std::int32_t tvertOwner_ = -1;
};

// The stream's file, left open when the stream ends: its start is written again once the
// samples are counted.
class HeadLeftOpen final : public BinaryOutFile {
public:
    explicit HeadLeftOpen(OutputFile& file) : file_(file) {}
    bool Write(const void* src, size_t n) override { return file_.Write(src, n); }
    bool Close() override { return true; }

private:
    OutputFile& file_;
};

SampleDesc Describe(SampleInput&& in, std::int32_t index) {
    SampleDesc s;
    s.index = index;
    s.verts = std::move(in.verts);
    s.faces = std::move(in.faces);
    s.tvFaces = std::move(in.uvFaces);
    s.tverts = std::move(in.uvs);
    return s;
}

}  // namespace

std::int64_t WriteCache(const std::filesystem::path& path, py::iterable samples,
                        const WriteSettings& w) {
    // Replacing a cache this process reads would pull the file from under its samples.
    if (Cache::OpenAt(path))
        throw Error(Utf8Path(path) +
                    " is open for reading here (quillstream.open): write to "
                    "another name, or close it first");
    cachewriter::CacheDesc cache = Head(w);
    OutputFile file(WidePathOf(path));
    const auto fail = [&file]() { throw Error(WideToUtf8(file.ErrorText())); };
    if (!file.Open())
        fail();
    cachewriter::CacheFileStream stream;
    if (!stream.Open(cache, std::make_unique<HeadLeftOpen>(file)))
        fail();

    SharedArrays shared(cache);
    std::int64_t count = 0;
    for (py::handle item : samples) {
        // The largest frame number is the end frame of a cache whose save never finished.
        if (count > INT32_MAX || w.startFrame + count / w.steps >= hmf::kEndFrameNeverWritten)
            throw Error(SampleName(count) + " lies past the last frame a cache can number");
        // Every sample is checked whole, its faces against its own vertices, before it is
        // compared with the stored arrays: a shared array fits it as well as its own would.
        SampleDesc s = Describe(ReadItem(item, w, count), static_cast<std::int32_t>(count));
        shared.Share(s);
        if (!stream.Add(s))
            fail();
        shared.Keep(std::move(s));
        ++count;
    }
    if (count == 0)
        throw Error("there are no samples to write");
    if (count % w.steps != 0)
        throw Error(std::to_string(count) + " samples do not fill whole frames of " +
                    std::to_string(w.steps) + " steps");
    if (!stream.Finish())
        fail();
    // The range is known now: the start of the file says it, then the file takes its name.
    cache.endFrame = static_cast<std::int32_t>(w.startFrame + count / w.steps - 1);
    if (!file.WriteAt(0, cachewriter::FileStartBytes(cache)) || !file.Commit())
        fail();
    return count;
}

}  // namespace qspy
