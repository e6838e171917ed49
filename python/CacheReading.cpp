// Reading a cache file for Python through the cache holder.
#include "CacheReading.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "ArrayInput.h"
#include "Errors.h"
#include "PathText.h"
#include "cachefile/ByteSource.h"
#include "cachefile/CacheHolder.h"
#include "cachefile/FileSummary.h"
#include "cachefile/ReadObserver.h"
#include "embedding/FileTexts.h"
#include "embedding/InfoSummary.h"
#include "interchange/InputKind.h"

namespace py = pybind11;

namespace qspy {
namespace {

// A missing key throws from at(). A key that is present but null becomes nullopt. Any other value
// is converted to T, which throws when the JSON type does not fit.
template <typename T>
std::optional<T> Known(const nlohmann::ordered_json& j, const char* key) {
    const nlohmann::ordered_json& v = j.at(key);
    return v.is_null() ? std::nullopt : std::optional<T>(v.get<T>());
}

// The text fields, valid and bytes must be present and not null. The counts and versions may be
// null and become nullopt.
Summary SummaryFrom(const nlohmann::ordered_json& j) {
    Summary s;
    s.frames = j.at("frames").get<std::string>();
    s.size = j.at("size").get<std::string>();
    s.version = j.at("version").get<std::string>();
    s.meshName = j.at("meshName").get<std::string>();
    s.artist = j.at("artist").get<std::string>();
    s.project = j.at("project").get<std::string>();
    s.notes = j.at("notes").get<std::string>();
    s.valid = j.at("valid").get<bool>();
    s.formatVersion = Known<int>(j, "formatVersion");
    s.readerVersion = Known<int>(j, "readerVersion");
    s.multiFile = Known<bool>(j, "multiFile");
    s.startFrame = Known<std::int64_t>(j, "startFrame");
    s.endFrame = Known<std::int64_t>(j, "endFrame");
    s.fps = Known<std::int64_t>(j, "fps");
    s.steps = Known<std::int64_t>(j, "steps");
    s.samples = Known<std::int64_t>(j, "samples");
    s.bytes = j.at("bytes").get<std::int64_t>();
    return s;
}

// A folder opens for reading on some systems, and a FIFO or a device would keep the read
// waiting for a writer: neither is a cache.
void RefuseNotAFile(const std::filesystem::path& path) {
    // The error-code overload makes an unreadable path count as not a directory. Such a path goes
    // on to the next check and to the open.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw Error(Utf8Path(path) + " is a folder, not a cache file");
    // NotAFileReason gives an empty string for a plain file. Otherwise it gives a phrase that
    // completes "is ...".
    if (const std::string why = interchange::NotAFileReason(Utf8Path(path)); !why.empty())
        throw Error(Utf8Path(path) + " is " + why);
}

// The entries a sample read fetched that were not in memory before: released again when the
// read ends, so that reading a whole cache holds about one sample at a time.
class Fetches {
public:
    // path_ is held by reference, so the string must outlive this object; ReadEntry passes the
    // Cache's own path_.
    explicit Fetches(CacheHolder& holder, const std::string& path) : holder_(holder), path_(path) {}
    // Only entries this object fetched are released. Entries held before the read stay in memory.
    // The destructor also runs when ReadEntry throws, so a failed read releases what it fetched.
    ~Fetches() {
        for (int i : fetched_)
            holder_.ReleaseEntry(holder_.EntryAt(i));
    }
    // A copy would release the same entries a second time.
    Fetches(const Fetches&) = delete;
    Fetches& operator=(const Fetches&) = delete;

    // The entry with its arrays; its pointers hold until the next Get.
    const CacheEntry& Get(int index, int forSample) {
        // Holds() is asked before GetEntry, which loads the entry. Fetching one index twice
        // therefore records it once, because the second call finds it held.
        const bool held = holder_.EntryAt(index).Holds();
        CacheEntry* e = holder_.GetEntry(index);
        if (!e) {
            std::string what = "sample " + std::to_string(forSample);
            // Sample 7 reading arrays kept in sample 3 is reported as "sample 7 (its arrays in
            // sample 3)".
            if (index != forSample)
                what += " (its arrays in sample " + std::to_string(index) + ")";
            throw Error(path_ + ": " + what +
                        " could not be read: " + hmf::FaultText(holder_.LastFault()));
        }
        if (!held)
            fetched_.push_back(index);
        return *e;
    }

private:
    CacheHolder& holder_;
    const std::string& path_;
    std::vector<int> fetched_;
};

// kOwnArray marks an array the sample holds itself; any other value names the sample that holds
// it. Sample 5 with faceIndex kOwnArray resolves to 5, and with faceIndex 2 resolves to 2.
int SourceOf(std::int32_t shareIndex, int self) {
    return shareIndex == hmf::kOwnArray ? self : shareIndex;
}

// An empty (0, 3) int32 array. With count 0 the null pointer is never read.
py::array_t<std::int32_t> NoIndices() {
    return IndexArray(nullptr, 0, 3);
}

}  // namespace

py::dict Summary::ToDict() const {
    // An unset optional becomes Python None and a set one is cast to its Python type.
    auto opt = [](const auto& v) { return v ? py::cast(*v) : py::none(); };
    py::dict d;
    d["frames"] = frames;
    d["size"] = size;
    d["version"] = version;
    d["meshName"] = meshName;
    d["artist"] = artist;
    d["project"] = project;
    d["notes"] = notes;
    d["valid"] = valid;
    d["formatVersion"] = opt(formatVersion);
    d["readerVersion"] = opt(readerVersion);
    d["multiFile"] = opt(multiFile);
    d["startFrame"] = opt(startFrame);
    d["endFrame"] = opt(endFrame);
    d["fps"] = opt(fps);
    d["steps"] = opt(steps);
    d["samples"] = opt(samples);
    d["bytes"] = bytes;
    return d;
}

// Unlike the Cache constructor, this does not refuse a file whose summary is invalid; the result's
// valid field reports it. A folder or FIFO is refused before any read.
Summary Summarise(const std::filesystem::path& path) {
    const std::wstring wide = WidePathOf(path);
    RefuseNotAFile(path);
    const FileSummaryTexts s = ReadFileSummary(wide);
    if (!s.opened)
        throw Error(quillstream::CannotOpenText(Utf8Path(path)));
    return SummaryFrom(quillstream::SummaryJson(s));
}

Cache::Cache(const std::filesystem::path& path, bool listed)
    : path_(Utf8Path(path)), file_(path), listed_(listed) {
    const std::wstring wide = WidePathOf(path);
    RefuseNotAFile(path);
    const FileSummaryTexts s = ReadFileSummary(wide);
    if (!s.opened)
        throw Error(quillstream::CannotOpenText(path_));
    summary_ = SummaryFrom(quillstream::SummaryJson(s));
    // The summary is parsed before this check, but a file whose summary is not valid is refused
    // before the holder loads it.
    if (!quillstream::SummaryValid(s))
        throw Error(path_ + quillstream::SummaryRefusal(s));
    startFrame_ = s.head.startFrame;

    // The file is opened a second time, for the holder, after the summary read.
    std::unique_ptr<FileSource> file = FileSource::Open(wide);
    if (!file)
        throw Error(quillstream::CannotOpenText(path_));
    // The holder is built in a local and moved into holder_ only after LoadFile succeeds.
    auto holder = std::make_unique<CacheHolder>();
    // At the cache's own frame rate, whatever the host's scene runs at. What the reader has to
    // say (a frame rate unlike the scene's) is not kept: a script may open many caches in one
    // process.
    if (!holder->LoadFile(file.get(), LoadRequest{AbsoluteWidePath(path)}, SilentReadObserver()))
        throw Error(path_ + ": " + hmf::FaultText(holder->LastFault()));
    holder_ = std::move(holder);
    // Registration comes last, so a constructor that throws never leaves its pointer in the list.
    // Close, also called from the destructor, removes it.
    if (listed_)
        OpenCaches().push_back(this);
}

Cache::~Cache() {
    Close();
}

std::vector<const Cache*>& Cache::OpenCaches() {
    // The list holds pointers only and owns nothing. Caches opened with listed false never appear
    // in it.
    static std::vector<const Cache*> open;
    return open;
}

bool Cache::OpenAt(const std::filesystem::path& path) {
    for (const Cache* c : OpenCaches()) {
        std::error_code ec;
        // equivalent with an error code returns false when either file is missing or cannot be
        // checked, so such a path matches no cache.
        if (std::filesystem::equivalent(path, c->file_, ec))
            return true;
    }
    return false;
}

CacheHolder& Cache::Holder() const {
    // Every accessor goes through here. After Close, any call raises an Error naming the path.
    if (!holder_)
        throw Error("the cache " + path_ + " is closed");
    return *holder_;
}

int Cache::SampleCount() const {
    return Holder().EntryCount();
}

int Cache::Steps() const {
    return Holder().Steps();
}

int Cache::Frames() const {
    const int steps = Steps();
    // Rounds up to whole frames: 10 samples at 4 steps give (10 + 3) / 4 = 3 frames.
    return (SampleCount() + steps - 1) / steps;
}

int Cache::Fps() const {
    return Holder().Fps();
}

bool Cache::MultiFile() const {
    return Holder().IsMultiFile();
}

py::array_t<std::int64_t> Cache::SampleTimes() const {
    CacheHolder& h = Holder();
    // One int64 per entry, in the holder's entry order.
    py::array_t<std::int64_t> out(h.EntryCount());
    std::int64_t* o = out.mutable_data();
    for (int i = 0; i < h.EntryCount(); ++i)
        o[i] = h.EntryAt(i).time;
    return out;
}

Sample Cache::Read(py::handle indexValue, py::handle out, const std::vector<std::string>& arrays) {
    CacheHolder& h = Holder();
    static const char* const kNames[] = {"vertices", "faces", "uvs", "uv_faces"};
    // An empty list asks for all four arrays. Each named array switches on only its own slot, and
    // an unknown name is refused before anything is read.
    bool want[4] = {arrays.empty(), arrays.empty(), arrays.empty(), arrays.empty()};
    for (const std::string& name : arrays) {
        const auto found = std::find(std::begin(kNames), std::end(kNames), name);
        if (found == std::end(kNames))
            throw Error("sample() has no array '" + name +
                        "'; it reads vertices, faces, uvs and uv_faces");
        want[found - std::begin(kNames)] = true;
    }
    if (!out.is_none()) {
        if (!want[0])
            throw Error("out= receives the vertices: ask for them too");
        // Type, shape and writability of out are checked here. Its row count can only be checked
        // once the sample's vertex count is known.
        CheckedPointBuffer(out, "out");
    }
    const int count = h.EntryCount();
    // Python's bool is a subclass of int, so True and False need their own refusal.
    if (!py::isinstance<py::int_>(indexValue) || py::isinstance<py::bool_>(indexValue))
        throw Error("the sample index must be an int, not " +
                    py::repr(indexValue).cast<std::string>());
    int overflow = 0;
    // overflow is set for ints beyond long long, and the test below then reports them as out of
    // range.
    const long long index = PyLong_AsLongLongAndOverflow(indexValue.ptr(), &overflow);
    // With 10 samples, -1 becomes 9 and -11 becomes -1, which is out of range.
    const long long i = index < 0 ? index + count : index;
    if (overflow || i < 0 || i >= count)
        throw IndexOutOfRange("sample " + py::repr(indexValue).cast<std::string>() +
                              " is outside the cache's " + std::to_string(count) + " samples");
    // The table has a row for this index, but its entry is marked as not in the file.
    if (!h.EntryAt(static_cast<int>(i)).valid)
        throw Error(path_ + ": sample " + std::to_string(i) + " is not in the file");
    return ReadEntry(static_cast<int>(i), out, want);
}

// Sample `i` of a single file, not in memory, with positions of its own.
bool Cache::OwnsPositions(int i) const {
    const CacheHolder& h = Holder();
    const CacheEntry& e = h.EntryAt(i);
    return !h.IsMultiFile() && e.valid && e.deferred && e.memSize != 0 &&
           e.vertIndex == hmf::kOwnArray && e.numVerts != 0;
}

std::optional<Cache::Topology> Cache::TopologyOf(int i) const {
    const CacheHolder& h = Holder();
    if (i < 0 || i >= h.EntryCount() || !h.EntryAt(i).valid)
        return std::nullopt;
    const CacheEntry& e = h.EntryAt(i);
    // Share indices are resolved through SourceOf. Two samples that share faces and have equal
    // counts therefore compare equal.
    return Topology{SourceOf(e.faceIndex, i), e.numFaces, e.numVerts};
}

bool Cache::ReadPositions(int i, Point3* into, size_t count) {
    if (!OwnsPositions(i) || count != Holder().EntryAt(i).numVerts)
        return false;
    // The callback sets only the vertex target, so ReadArraysInto writes the positions into `into`
    // and fills nothing else. A nonzero result counts as success.
    CacheHolder::CornerLimits limits;
    const auto place = [into](const CacheEntry&, CacheHolder::ArrayTargets& t) {
        t.verts = into;
        return true;
    };
    return Holder().ReadArraysInto(i, place, limits) != 0;
}

void Cache::ReadVerticesInto(int i, py::handle out) {
    const std::uint32_t count = Holder().EntryAt(i).numVerts;
    // out must have exactly the sample's vertex count in rows. A failed read reports the holder's
    // last fault.
    py::array_t<float> a = CheckedPointBuffer(out, count, "out");
    if (!ReadPositions(i, reinterpret_cast<Point3*>(a.mutable_data()), count))
        throw Error(path_ + ": sample " + std::to_string(i) +
                    " could not be read: " + hmf::FaultText(Holder().LastFault()));
}

Sample Cache::ReadEntry(int i, py::handle out, const bool want[4]) {
    CacheHolder& h = Holder();
    // fetch is declared first, so its destructor releases the fetched entries after every use
    // below, also when an error is thrown.
    Fetches fetch(h, path_);
    // Positions of its own into the caller's buffer may come straight from the file; the
    // record of such a sample (of a single file) is known without reading the sample.
    const bool mayReadStraight = !out.is_none() && want[0] && OwnsPositions(i);
    // For a straight read the record is taken from the table without fetching the entry.
    const CacheEntry& e = mayReadStraight ? h.EntryAt(i) : fetch.Get(i, i);
    // The sample's own record: its counts, box and sharing, kept before anything else is
    // fetched (no pointer into an entry is held across a fetch).
    const std::uint32_t numVerts = e.numVerts, numFaces = e.numFaces, numTVerts = e.numTVerts;
    const int faceSource = SourceOf(e.faceIndex, i), vertSource = SourceOf(e.vertIndex, i),
              tvertSource = SourceOf(e.tvertIndex, i);
    Sample s;
    s.index = i;
    s.time = e.time;
    // Start frame 10 with 4 steps places sample 6 at frame 10 + 6/4 = 11.5.
    s.frame = static_cast<double>(startFrame_) + static_cast<double>(i) / h.Steps();
    const Point3 box[2] = {e.bounds.pmin, e.bounds.pmax};
    // A 2×3 array with the minimum corner in row 0 and the maximum in row 1.
    s.bounds = PointArray(box, 2);
    s.vertices = s.faces = s.uvs = s.uvFaces = py::none();

    const auto corrupt = [&](const std::string& what) {
        return Error(path_ + ": sample " + std::to_string(i) + " " + what);
    };
    // An array shared with the samples before, handed out once: the entry that holds it is
    // not even fetched again.
    const auto held = [](const Shared& slot, int source, std::uint32_t n, std::uint32_t limit) {
        // A slot is reused only for the same source and count, and when its largest index fits
        // this sample. Faces from sample 0 with limit 100 serve a sample of 120 vertices but not
        // one of 80. The uvs slot stores limit 0, so its test always passes.
        return slot.array && slot.source == source && slot.count == n && slot.limit <= limit;
    };
    const auto share = [](Shared& slot, int source, std::uint32_t n, std::uint64_t limit,
                          py::object a) {
        // The array is made read-only because later samples hand out the same object.
        a.attr("setflags")(py::arg("write") = false);
        slot = Shared{source, n, limit, a};
        return a;
    };
    // Empty arrays are the default, so a sample without faces still gets a (0, 3) array when it
    // asks.
    if (want[1])
        s.faces = NoIndices();
    if (want[3])
        s.uvFaces = NoIndices();
    const bool facesHeld = !want[1] || held(faces_, faceSource, numFaces, numVerts);
    const bool uvFacesHeld =
        !want[3] || numTVerts == 0 || held(uvFaces_, faceSource, numFaces, numTVerts);
    const bool uvsHeld = !want[2] || numTVerts == 0 || held(uvs_, tvertSource, numTVerts, 0);
    // Straight, when nothing else the sample holds itself is to be read: its own faces and
    // texture vertices not asked for, or handed out already.
    const bool straight = mayReadStraight &&
                          (faceSource != i || numFaces == 0 || (facesHeld && uvFacesHeld)) &&
                          (tvertSource != i || uvsHeld);
    if (mayReadStraight && !straight)
        fetch.Get(i, i);
    if (numFaces != 0 && want[1] && facesHeld)
        s.faces = faces_.array;
    if (numFaces != 0 && want[3] && numTVerts != 0 && uvFacesHeld)
        s.uvFaces = uvFaces_.array;
    // One fetch of the face source serves both the faces and the texture faces.
    if (numFaces != 0 && (!facesHeld || !uvFacesHeld)) {
        const CacheEntry& f = fetch.Get(faceSource, i);
        if (!f.Faces() || f.numFaces < numFaces)
            throw corrupt("has more faces than the sample it shares them with");
        // A limit above numVerts means some face names a vertex index beyond this sample's count.
        if (f.FaceVertLimit() > numVerts)
            throw corrupt("has faces that name vertices it does not have");
        if (want[1])
            s.faces = share(faces_, faceSource, numFaces, f.FaceVertLimit(),
                            IndexArray(f.Faces()[0].v, numFaces, sizeof(MeshFace) / 4));
        if (want[3] && f.TVFaces() && numTVerts != 0) {
            if (f.TVFaceVertLimit() > numTVerts)
                throw corrupt("has texture faces that name texture vertices it does not have");
            s.uvFaces = share(uvFaces_, faceSource, numFaces, f.TVFaceVertLimit(),
                              IndexArray(f.TVFaces()[0].t, numFaces, sizeof(TVFace) / 4));
        }
    }
    if (want[0] && straight) {
        // The positions go from the file straight into out, and the sample hands back the caller's
        // own object.
        ReadVerticesInto(i, out);
        s.vertices = py::reinterpret_borrow<py::object>(out);
    } else if (want[0]) {
        const CacheEntry* v = nullptr;
        // With no vertices nothing is fetched. The result is an empty array, or out must have zero
        // rows.
        if (numVerts != 0) {
            v = &fetch.Get(vertSource, i);
            if (!v->Verts() || v->numVerts < numVerts)
                throw corrupt("has more vertices than the sample it shares them with");
        }
        if (out.is_none()) {
            s.vertices = PointArray(v ? v->Verts() : nullptr, numVerts);
        } else {
            CopyPointsInto(out, v ? v->Verts() : nullptr, numVerts, "out");
            s.vertices = py::reinterpret_borrow<py::object>(out);
        }
    }
    if (want[2]) {
        s.uvs = PointArray(nullptr, 0);
        // Texture vertices still held from an earlier sample of the same source and count are
        // handed out again without a fetch.
        if (numTVerts != 0 && held(uvs_, tvertSource, numTVerts, 0)) {
            s.uvs = uvs_.array;
        } else if (numTVerts != 0) {
            const CacheEntry& t = fetch.Get(tvertSource, i);
            if (!t.TVerts() || t.numTVerts < numTVerts)
                throw corrupt("has more texture vertices than the sample it shares them with");
            s.uvs = share(uvs_, tvertSource, numTVerts, 0, PointArray(t.TVerts(), numTVerts));
        }
    }
    return s;
}

void Cache::Close() {
    // Calling Close again finds nothing to erase or reset. Clearing the slots drops this Cache's
    // references to the shared arrays; arrays already handed to Python stay with Python.
    std::erase(OpenCaches(), this);
    holder_.reset();
    faces_ = uvFaces_ = uvs_ = Shared{};
}

}  // namespace qspy
