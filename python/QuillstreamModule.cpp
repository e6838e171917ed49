// The Python module `quillstream`: its functions, classes and their help texts.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include "CacheReading.h"
#include "CacheWriting.h"
#include "Errors.h"
#include "MeshEvaluation.h"
#include "ArrayInput.h"
#include "NumpyImport.h"
#include "host/Time.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// The module's help text, set as m.doc() in PYBIND11_MODULE; its example uses open, mesh and
// write, bound at the end of that function, and the Cache attributes bound in BindCache.
const char* const kModuleDoc = R"(Read, build and write Quillstream mesh caches (.hmf).

Reading goes through the library's own reader, building through the plug-in module itself
(as `quillstream eval` does), writing through the project's own cache writer.

    import quillstream
    with quillstream.open("shot.hmf") as cache:
        print(cache.frames, cache.fps, cache.steps, cache.info.artist)
        first = cache.sample(0)          # vertices float32 (N, 3), faces int32 (M, 3), ...
    built = quillstream.mesh("shot.hmf", frame=12, strength=2.0)
    quillstream.write("out.hmf", (v * 2 for v in vertex_arrays), faces=faces, fps=24)

Every failure raises quillstream.Error with the reader's, the writer's or the plug-in's
message; arrays of the wrong type or shape, NaN and files that are not caches included.
Times are in ticks, 4800 a second.)";

// The module-level functions are defined after automatic signatures are switched off, so this text
// and those for summarise, mesh and write begin with their own signature as Python shows it.
const char* const kOpenDoc = R"(open(path) -> Cache

Opens a cache file (any file of a multi-file set) and reads its records; the samples' arrays
are read when asked for. Raises Error when the file cannot be opened or is not a cache readers
accept, with the reason. Close it with close() or a `with` block.)";

const char* const kSummariseDoc = R"(summarise(path) -> Summary

The summary of any file, as `quillstream info --json` gives it, without loading it: also for
a file that is not a cache (summary.valid is then False and notes says why). Raises Error only
when the file cannot be opened.)";

// The setting names listed are those the settings dict may hold; mesh() passes every keyword other
// than time and frame on as a setting.
const char* const kMeshDoc = R"(mesh(path, *, time=None, frame=None, **settings) -> Mesh

The mesh the plug-in builds for one scene time, as `quillstream eval` builds it: the plug-in
module is loaded, an object is created through its class in a scene node, the settings are set
as its parameters and the host's mesh request is made. Give time (ticks) or frame (scene
frames). Settings take eval's options with underscores, defaulting as there:
  scene_fps=30, time_type='offset'|'trackview'|'scale', frame_offset, frame_scale,
  trackview_time, in_ / out ='hide'|'hold'|'repeat', strength, strength_type='object'|'vertex',
  interpolate=False, no_maintain_frame_rate=False, and for viewport=True builds (otherwise a
  render build) show_every, skip and vertex_mode.
Raises Error for an unknown setting, a value outside its range or a file that cannot be
loaded.)";

// The vertices_only and arrays rules it states are checked in the sample binding below; the index,
// its sign and out are passed on unconverted to Cache::Read.
const char* const kSampleDoc = R"(sample(index, *, out=None, vertices_only=False, arrays=None) -> Sample

The sample at index (a negative index counts from the end). arrays names the arrays to read
('vertices', 'faces', 'uvs', 'uv_faces'; vertices_only=True is arrays=('vertices',)); the
others are None. out, a writable float32 (N, 3) array, receives the vertices in place of a new
array (Error, with both counts, when the sample does not have N). Faces and texture
coordinates that samples share are handed out once, as one read-only array. An index outside
the cache raises an Error that is also an IndexError; a sample that cannot be read, Error.)";

const char* const kPlayerDoc = R"(Player(path, **settings)

The plug-in's object on one cache, loaded once and evaluated at any number of scene times,
as `quillstream eval` evaluates it over a range of frames. Settings are those of mesh(). The
plug-in module is loaded once per process; players of one file share its cache. A render
player (viewport=False) plays one render run from its first evaluation to close().

    with quillstream.Player("shot.hmf", scene_fps=24) as player:
        out = numpy.empty((player.mesh(frame=0).vertices.shape[0], 3), numpy.float32)
        for f in range(100):
            player.vertices(frame=f, out=out)

Use after close() raises Error; reload() picks up a file changed since.)";

// The keywords it lists are those the write binding declares, with the same defaults: fps 30,
// steps 1, start_frame 0, and None for faces, uvs, uv_faces and info.
const char* const kWriteDoc =
    R"(write(path, samples, *, fps=30, steps=1, start_frame=0, faces=None, uvs=None, uv_faces=None, info=None) -> int

Writes a cache sample by sample from any iterable (a generator too: only the sample being
written and the arrays later samples share are held) and returns the number of samples.
Each item is either
  - a tuple (vertices, faces[, uvs[, uv_faces]]): float (N, 3) positions, int (M, 3)
    triangles, float (K, 2|3) texture coordinates and int (M, 3) texture triangles, or
  - the vertices alone, over the faces, uvs and uv_faces given to write() once.
uv_faces may be left out when there is one texture vertex per vertex. Faces (with their
texture faces) and texture vertices equal to those last stored are stored once and shared.
There are `steps` samples per frame, from start_frame at fps frames a second; info takes the
texts artist, project, mesh_name and notes (31 bytes of UTF-8 each, notes 319).
The file is written under a temporary name and renamed when complete: on any Error (a refused
array, NaN, an index out of range, a write that fails) or interruption nothing is left.)";

// Adds the five array attributes that Sample and Mesh share; T must have vertices, faces, uvs,
// uvFaces and bounds members. Being def_readonly, the attributes cannot be rebound from Python.
template <typename T>
void BindArrays(py::class_<T>& c) {
    c.def_readonly("vertices", &T::vertices, "Positions, float32 (N, 3).")
        .def_readonly("faces", &T::faces, "Triangles as vertex indices, int32 (M, 3).")
        .def_readonly("uvs", &T::uvs, "Texture vertices u, v, w, float32 (K, 3).")
        .def_readonly("uv_faces", &T::uvFaces,
                      "Texture triangles as texture-vertex indices, int32 (M, 3); (0, 3) when "
                      "there are no texture coordinates.")
        .def_readonly("bounds", &T::bounds, "The box: minimum, then maximum x, y, z, (2, 3).");
}

void BindSummary(py::module_& m) {
    using qspy::Summary;
    // Every field is read-only; fields without a help text get none, and to_dict hands the mapping
    // over to Summary::ToDict.
    py::class_<Summary>(m, "Summary",
                        "The summary of a file, the values of `quillstream info --json` (None "
                        "where unknown). to_dict() gives them under the JSON's names.")
        .def_readonly("frames", &Summary::frames, "The frame range as text.")
        .def_readonly("size", &Summary::size, "The size on disk as text.")
        .def_readonly("version", &Summary::version, "The format version as text.")
        .def_readonly("mesh_name", &Summary::meshName)
        .def_readonly("artist", &Summary::artist)
        .def_readonly("project", &Summary::project)
        .def_readonly("notes", &Summary::notes, "The notes, or why the file cannot be read.")
        .def_readonly("valid", &Summary::valid, "Readers accept the file.")
        .def_readonly("format_version", &Summary::formatVersion)
        .def_readonly("reader_version", &Summary::readerVersion)
        .def_readonly("multi_file", &Summary::multiFile)
        .def_readonly("start_frame", &Summary::startFrame)
        .def_readonly("end_frame", &Summary::endFrame, "The last cached frame.")
        .def_readonly("fps", &Summary::fps)
        .def_readonly("steps", &Summary::steps)
        .def_readonly("samples", &Summary::samples, "The samples the frame range holds.")
        .def_readonly("bytes", &Summary::bytes)
        .def("to_dict", &Summary::ToDict, "The values under the names `info --json` uses.")
        .def("__repr__", [](const Summary& s) {
            return "<quillstream.Summary " + s.frames + ", " + s.version + ">";
        });
}

void BindCache(py::module_& m) {
    using qspy::Cache;
    using qspy::Sample;
    // The class object is kept in a variable so that BindArrays can add the shared array
    // attributes before the sample's own.
    py::class_<Sample> sample(m, "Sample",
                              "One sample of a cache, its shared arrays resolved (copies: they "
                              "stay valid after the cache is closed).");
    BindArrays(sample);
    sample.def_readonly("index", &Sample::index, "frame x steps + step, from the first frame.")
        .def_readonly("time", &Sample::time, "Ticks from the cache's first frame.")
        .def_readonly("frame", &Sample::frame, "The time in the cache's own frames.")
        .def("__repr__", [](const Sample& s) {
            std::string text = "<quillstream.Sample " + std::to_string(s.index);
            // vertices and faces are None when the read's arrays= or vertices_only left them out,
            // so each count is added only for an array that is there.
            if (!s.vertices.is_none())
                text += ": " + std::to_string(py::len(s.vertices)) + " vertices";
            if (!s.faces.is_none())
                text += ", " + std::to_string(py::len(s.faces)) + " faces";
            return text + ">";
        });

    // len() and indexing go through SampleCount and Read, so cache[i] is sample(i) with every
    // array and no out; an index past the end raises IndexOutOfRange, an IndexError, which ends a
    // for loop over the cache. __enter__ returns by reference so the with target is the same
    // Python object.
    py::class_<Cache>(m, "Cache", "An open cache file; see open().")
        .def_property_readonly("path", &Cache::Path)
        .def_property_readonly("info", &Cache::Info, "The file's Summary.")
        .def_property_readonly("frames", &Cache::Frames, "Frames the samples span.")
        .def_property_readonly("fps", &Cache::Fps, "Frames a second of the cache.")
        .def_property_readonly("steps", &Cache::Steps, "Samples per frame.")
        .def_property_readonly("start_frame", &Cache::StartFrame)
        .def_property_readonly("multi_file", &Cache::MultiFile, "One file per frame.")
        .def_property_readonly("sample_count", &Cache::SampleCount)
        .def_property_readonly("sample_times", &Cache::SampleTimes,
                               "Each sample's time in ticks from the first frame, int64.")
        .def_property_readonly("closed", &Cache::Closed)
        .def(
            "sample",
            [](Cache& c, py::handle index, py::handle out, bool verticesOnly,
               std::optional<std::vector<std::string>> arrays) {
                // Only one way of naming arrays may be used. Traced: vertices_only=True gives
                // ['vertices']; arrays=['faces'] passes on as it is; neither gives an empty list;
                // arrays=[] is refused, so an empty list reaches Cache::Read only when no names
                // were given.
                if (verticesOnly && arrays)
                    throw qspy::Error("give vertices_only=True or arrays=..., not both");
                std::vector<std::string> names = arrays.value_or(std::vector<std::string>{});
                if (verticesOnly)
                    names = {"vertices"};
                else if (arrays && names.empty())
                    throw qspy::Error("arrays= names none of vertices, faces, uvs, uv_faces");
                // index and out pass through as Python objects, leaving Read to convert the index
                // and check out.
                return c.Read(index, out, names);
            },
            "index"_a, py::kw_only(), "out"_a = py::none(), "vertices_only"_a = false,
            "arrays"_a = py::none(), kSampleDoc)
        .def("close", &Cache::Close, "Frees the cache; later reads raise Error.")
        .def("__len__", &Cache::SampleCount)
        .def("__getitem__", [](Cache& c, py::handle index) { return c.Read(index); })
        .def(
            "__enter__", [](Cache& c) -> Cache& { return c; }, py::return_value_policy::reference)
        .def("__exit__", [](Cache& c, py::args) { c.Close(); })
        .def("__repr__", [](const Cache& c) {
            return "<quillstream.Cache '" + c.Path() + "'" + (c.Closed() ? " closed>" : ">");
        });
}

void BindPlayer(py::module_& m) {
    using qspy::Player;
    // Construction goes through a factory returning a unique_ptr, as Player cannot be copied; path
    // is the only named parameter, and every other keyword is collected into settings for Player's
    // constructor.
    py::class_<Player>(m, "Player", kPlayerDoc)
        .def(py::init([](const std::filesystem::path& p, const py::kwargs& settings) {
                 // straightPositions keeps its default, so vertices(out=) may read a sample's
                 // positions from the file straight into out.
                 return std::make_unique<Player>(p, settings);
             }),
             "path"_a)
        .def_property_readonly("path", &Player::Path)
        .def_property_readonly("scene_fps", &Player::SceneFps)
        .def_property_readonly("closed", &Player::Closed)
        .def_property_readonly("faces_changed", &Player::FacesChanged,
                               "The last evaluation changed the mesh's faces, not only its "
                               "positions.")
        .def("mesh", &Player::Mesh, py::kw_only(), "time"_a = py::none(), "frame"_a = py::none(),
             "mesh(*, time=None, frame=None) -> Mesh: what mesh() returns, for this player.")
        .def("vertices", &Player::Vertices, py::kw_only(), "time"_a = py::none(),
             "frame"_a = py::none(), "out"_a = py::none(),
             "vertices(*, time=None, frame=None, out=None) -> array: the positions at that time, "
             "float32 (N, 3), written into out when given (nothing allocated; Error with both "
             "counts when the frame does not have N vertices).")
        .def("reload", &Player::Reload, "Loads the file again: picks up a file changed since.")
        .def("close", &Player::Close, "Frees the object; later calls raise Error.")
        .def(
            "__enter__", [](Player& p) -> Player& { return p; },
            py::return_value_policy::reference)
        .def("__exit__", [](Player& p, py::args) { p.Close(); })
        .def("__repr__", [](const Player& p) {
            return "<quillstream.Player '" + p.Path() + "'" + (p.Closed() ? " closed>" : ">");
        });
}

void BindMesh(py::module_& m) {
    using qspy::BuiltMesh;
    // Mesh gets the same array attributes as Sample, since BuiltMesh derives from SampleArrays,
    // plus the evaluation's times, entry and validity range.
    py::class_<BuiltMesh> mesh(m, "Mesh", "The mesh the plug-in built for one scene time.");
    BindArrays(mesh);
    mesh.def_readonly("scene_time", &BuiltMesh::sceneTime, "Ticks.")
        .def_readonly("cache_time", &BuiltMesh::cacheTime, "The cache time it maps to, ticks.")
        .def_readonly("index", &BuiltMesh::index, "The entry the cache time maps to.")
        .def_readonly("built", &BuiltMesh::built, "The mesh was filled from that sample.")
        .def_readonly("valid", &BuiltMesh::valid,
                      "(first, last) ticks over which the mesh holds, or None.")
        .def("__repr__", [](const BuiltMesh& b) {
            return "<quillstream.Mesh at " + std::to_string(b.sceneTime) + ": " +
                   std::to_string(py::len(b.vertices)) + " vertices, " +
                   std::to_string(py::len(b.faces)) + " faces>";
        });
}

}  // namespace

PYBIND11_MODULE(quillstream, m) {
    // NumPy is imported first, so that without it importing quillstream fails with ImportNumpy's
    // ImportError before any class or function is registered.
    qspy::ImportNumpy();
    m.doc() = kModuleDoc;
    // A qspy::Error thrown from C++ reaches Python as quillstream.Error; the returned object is
    // that exception class.
    auto& error = py::register_exception<qspy::Error>(m, "Error");
    error.doc() =
        "Raised for every failure: the reader's, the writer's or the plug-in's message, or what "
        "was wrong with the input.";
    // Kept in statics because the translator below must be a lambda without captures, as pybind11
    // takes a plain function pointer, and it needs both classes.
    static py::handle errorType = error;
    // An index outside a cache: an Error, and an IndexError to what iterates by index.
    static py::handle outOfRange = PyErr_NewExceptionWithDoc(
        "quillstream.IndexOutOfRange", "An index outside what it indexes (also an IndexError).",
        py::make_tuple(error, py::handle(PyExc_IndexError)).release().ptr(), nullptr);
    m.attr("IndexOutOfRange") = outOfRange;
    // What a conversion inside the module refuses is a refused input like any other.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            // A null exception_ptr leaves nothing to translate.
            if (p)
                std::rethrow_exception(p);
        } catch (const qspy::IndexOutOfRange& e) {
            PyErr_SetString(outOfRange.ptr(), e.what());
        } catch (const py::cast_error& e) {
            // pybind11 would otherwise turn a cast_error into a RuntimeError; here an argument the
            // module could not convert becomes quillstream.Error, keeping every failure an Error.
            PyErr_SetString(errorType.ptr(), e.what());
        }
    });
    // The tick rate from host/Time.h, exposed so that callers can turn seconds and frames into the
    // ticks that time= and the sample times use.
    m.attr("TICKS_PER_SECOND") = TIME_TICKSPERSEC;
    // Summary and Mesh are registered before Cache and Player, whose info and mesh return them;
    // pybind11 writes a method's signature when it is defined, and a type not yet registered would
    // appear there under its C++ name.
    BindSummary(m);
    BindCache(m);
    BindMesh(m);
    BindPlayer(m);

    // The functions' help texts begin with their signatures, in Python's own words.
    py::options options;
    // This applies to what is defined below while options lives, the four module functions; the
    // classes bound above keep pybind11's generated signatures.
    options.disable_function_signatures();

    // The unique_ptr hands ownership of the new Cache to its Python object.
    m.def(
        "open", [](const std::filesystem::path& p) { return std::make_unique<qspy::Cache>(p); },
        "path"_a, kOpenDoc);
    m.def("summarise", &qspy::Summarise, "path"_a, kSummariseDoc);
    // time and frame are keyword-only parameters of their own, so they never reach settings; every
    // other keyword becomes a setting for BuildMesh.
    m.def(
        "mesh",
        [](const std::filesystem::path& p, std::optional<std::int64_t> time,
           std::optional<std::int64_t> frame,
           const py::kwargs& settings) { return qspy::BuildMesh(p, time, frame, settings); },
        "path"_a, py::kw_only(), "time"_a = py::none(), "frame"_a = py::none(), kMeshDoc);
    // faces, uvs, uv_faces and info are optionals, so None arrives as an empty optional, telling
    // WriteCache the argument was not given; samples need only be iterable, so a generator is
    // consumed as it is written.
    m.def(
        "write",
        [](const std::filesystem::path& p, py::iterable samples, int fps, int steps,
           std::int64_t startFrame, std::optional<py::object> faces, std::optional<py::object> uvs,
           std::optional<py::object> uvFaces, std::optional<py::dict> info) {
            // Aggregate initialisation by position, so this order must follow the members of
            // WriteSettings.
            qspy::WriteSettings w{fps, steps, startFrame, faces, uvs, uvFaces, info};
            // WriteCache's result, the number of samples written, is what write() returns to
            // Python.
            return qspy::WriteCache(p, samples, w);
        },
        "path"_a, "samples"_a, py::kw_only(), "fps"_a = 30, "steps"_a = 1, "start_frame"_a = 0,
        "faces"_a = py::none(), "uvs"_a = py::none(), "uv_faces"_a = py::none(),
        "info"_a = py::none(), kWriteDoc);
}
