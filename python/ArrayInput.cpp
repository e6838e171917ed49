// Checking arrays from Python and copying arrays out to NumPy.
#include "ArrayInput.h"

#include <cmath>
#include <cstring>

#include "Errors.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace qspy {
namespace {

// The object as a NumPy array without copying one that already is; a kind of data NumPy cannot
// make an array of (ragged lists, say) is refused like a wrong shape.
py::array AsArray(py::handle object, const std::string& what) {
    // Any Python exception raised by numpy.asarray is caught and rethrown as an Error that puts
    // the array's name before NumPy's own message.
    try {
        return py::module_::import("numpy").attr("asarray")(object);
    } catch (py::error_already_set& e) {
        throw Error(what + " is not an array: " + std::string(py::str(e.value())));
    }
}

// Prints the shape the way Python prints a tuple. Shape (5, 2) gives "(5, 2)". A 1-D shape of 7
// gives "(7,)", with the trailing comma. A 0-D array skips the loop and gives "()".
std::string ShapeText(const py::array& a) {
    std::string text = "(";
    for (py::ssize_t i = 0; i < a.ndim(); ++i)
        text += (i ? ", " : "") + std::to_string(a.shape(i));
    return text + (a.ndim() == 1 ? ",)" : ")");
}

void CheckShape(const py::array& a, const std::string& what, bool twoColumns) {
    // Only 2-D arrays pass. The second dimension must be 3, or 2 when twoColumns is set. A (4, 2)
    // array is accepted by PointsFrom with twoColumns, but refused by TrianglesFrom, which passes
    // false.
    const bool ok = a.ndim() == 2 && (a.shape(1) == 3 || (twoColumns && a.shape(1) == 2));
    if (!ok)
        throw Error(what + " must have the shape (N, " + (twoColumns ? "2 or 3" : "3") + "), not " +
                    ShapeText(a));
}

// float32 as NumPy casts it, without its overflow warning: values beyond float32's range
// become infinities, which the caller refuses with the row that holds them.
py::object Float32(const py::array& a) {
    // errstate is a context manager, so __enter__ and __exit__ are called by hand around the cast.
    // Both overflow and invalid warnings are silenced while it runs.
    const py::module_ np = py::module_::import("numpy");
    const py::object quiet = np.attr("errstate")("over"_a = "ignore", "invalid"_a = "ignore");
    quiet.attr("__enter__")();
    py::object cast;
    try {
        // ascontiguousarray yields a C-ordered float32 array, which the row arithmetic in
        // PointsFrom depends on.
        cast = np.attr("ascontiguousarray")(a, "dtype"_a = np.attr("float32"));
    } catch (...) {
        // NumPy's error state is restored before the exception is rethrown. A failed cast
        // therefore does not leave the warnings switched off for later code. The normal path
        // restores it after the try.
        quiet.attr("__exit__")(py::none(), py::none(), py::none());
        throw;
    }
    quiet.attr("__exit__")(py::none(), py::none(), py::none());
    return cast;
}

// Returns NumPy's one-letter dtype kind: 'f' for floats, 'i' and 'u' for signed and unsigned
// integers. Booleans ('b') and objects ('O') match neither reader and are refused.
char Kind(const py::array& a) {
    return a.dtype().kind();
}

}  // namespace

std::vector<Point3> PointsFrom(py::handle object, const std::string& what, bool twoColumns) {
    const py::array a = AsArray(object, what);
    // The kind is tested before the shape. An integer array of the right shape is still refused,
    // so positions are never converted from integers.
    if (Kind(a) != 'f')
        throw Error(what + " must hold real numbers (a float dtype), not " +
                    std::string(py::str(a.dtype())));
    CheckShape(a, what, twoColumns);
    // ensure returns a null array_t when the object cannot be taken as C-ordered float32, hence
    // the check below.
    const auto f = py::array_t<float, py::array::c_style>::ensure(Float32(a));
    if (!f)
        throw Error(what + " could not be read as float32");
    // After CheckShape, columns is 2 or 3. Row i starts at element i * columns; in a (4, 2) array,
    // row 3 starts at element 6.
    const size_t n = static_cast<size_t>(f.shape(0));
    const size_t columns = static_cast<size_t>(f.shape(1));
    const float* v = f.data();
    std::vector<Point3> points(n);
    for (size_t i = 0; i < n; ++i) {
        const float* row = v + i * columns;
        for (size_t c = 0; c < columns; ++c)
            if (!std::isfinite(row[c]))
                throw Error(what + " row " + std::to_string(i) +
                            " is not a finite number in float32 (" + std::to_string(row[c]) + ")");
        // A two-column row becomes (u, v, 0).
        points[i] = Point3(row[0], row[1], columns == 3 ? row[2] : 0.0f);
    }
    return points;
}

Triangles TrianglesFrom(py::handle object, const std::string& what) {
    const py::array a = AsArray(object, what);
    // Signed and unsigned integer kinds are both accepted. Floats and booleans are refused before
    // the shape is checked.
    if (Kind(a) != 'i' && Kind(a) != 'u')
        throw Error(what + " must hold integers (an int dtype), not " +
                    std::string(py::str(a.dtype())));
    CheckShape(a, what, false);
    // Every integer dtype fits in int64 but uint64's top half, which forcecast would wrap:
    // those are refused before the cast.
    if (Kind(a) == 'u' && a.itemsize() == 8) {
        const py::object max = a.attr("max")();
        // A uint64 value above UINT32_MAX is refused here with the "too large" message. Values
        // past int64's range would otherwise reach the loop wrapped by forcecast and be reported
        // as negative.
        if (a.size() > 0 && max.cast<std::uint64_t>() > UINT32_MAX)
            throw Error(what + " holds an index too large for a cache (" +
                        std::string(py::str(max)) + ")");
    }
    // forcecast lets ensure turn any integer dtype into a C-ordered int64 array, converting when
    // the input is not one already.
    const auto ints =
        py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(a);
    if (!ints)
        throw Error(what + " could not be read as integers");
    Triangles t;
    // The shape is already known to be (M, 3), so element (i, c) sits at i * 3 + c.
    const size_t m = static_cast<size_t>(ints.shape(0));
    const std::int64_t* v = ints.data();
    t.corners.resize(m);
    for (size_t i = 0; i < m; ++i)
        for (size_t c = 0; c < 3; ++c) {
            const std::int64_t x = v[i * 3 + c];
            // The accepted range is 0 to UINT32_MAX - 1. The message tells a negative index apart
            // from one that is too large.
            if (x < 0 || x >= std::int64_t{UINT32_MAX})
                throw Error(what + " row " + std::to_string(i) + " holds the index " +
                            std::to_string(x) + ", which no " +
                            (x < 0 ? "array has" : "cache can hold"));
            t.corners[i][c] = static_cast<std::uint32_t>(x);
            // limit ends as one more than the largest index. For rows {0, 1, 2} and {2, 3, 1} it
            // ends at 4.
            t.limit = std::max<std::uint64_t>(t.limit, static_cast<std::uint64_t>(x) + 1);
        }
    return t;
}

// The points are copied as raw bytes into a new (count, 3) float32 array, with each Point3 taken
// as three consecutive floats. With count 0 nothing is copied, so points may be null, as the empty
// calls elsewhere pass.
py::array_t<float> PointArray(const Point3* points, size_t count) {
    py::array_t<float> out({static_cast<py::ssize_t>(count), py::ssize_t{3}});
    if (count)
        std::memcpy(out.mutable_data(), points, count * sizeof(Point3));
    return out;
}

// first points at the first index of the first record, and records lie strideWords 32-bit words
// apart. The first three words of each record are cast to int32. A stride of 3 reads a packed
// array; ReadEntry passes the word size of its face records instead.
py::array_t<std::int32_t> IndexArray(const std::uint32_t* first, size_t count, size_t strideWords) {
    py::array_t<std::int32_t> out({static_cast<py::ssize_t>(count), py::ssize_t{3}});
    std::int32_t* o = out.mutable_data();
    for (size_t i = 0; i < count; ++i)
        for (size_t c = 0; c < 3; ++c)
            o[i * 3 + c] = static_cast<std::int32_t>(first[i * strideWords + c]);
    return out;
}

// The dtype must already be float32, since nothing is converted. The array must be 2-D with 3
// columns, C-contiguous and writeable. The result borrows the caller's object, so writes through
// it land in the caller's memory.
py::array_t<float> CheckedPointBuffer(py::handle out, const std::string& what) {
    if (!py::isinstance<py::array>(out))
        throw Error(what + " must be a NumPy array, not " + py::repr(out).cast<std::string>());
    const auto a = py::reinterpret_borrow<py::array>(out);
    const bool c = (a.flags() & py::array::c_style) != 0;
    if (!a.dtype().is(py::dtype::of<float>()) || a.ndim() != 2 || a.shape(1) != 3 || !c ||
        !a.writeable())
        throw Error(what + " must be a writable C-contiguous float32 array of shape (N, 3), not " +
                    py::str(a.dtype()).cast<std::string>() + " " +
                    py::str(a.attr("shape")).cast<std::string>() +
                    (a.writeable() ? "" : " (read-only)"));
    return py::reinterpret_borrow<py::array_t<float>>(out);
}

py::array_t<float> CheckedPointBuffer(py::handle out, size_t count, const std::string& what) {
    py::array_t<float> a = CheckedPointBuffer(out, what);
    // The row count must match exactly. A (100, 3) buffer for a sample of 99 vertices is refused.
    if (static_cast<size_t>(a.shape(0)) != count)
        throw Error(what + " has " + std::to_string(a.shape(0)) + " rows; the frame has " +
                    std::to_string(count) + " vertices");
    return a;
}

void CopyPointsInto(py::handle out, const Point3* points, size_t count, const std::string& what) {
    py::array_t<float> a = CheckedPointBuffer(out, count, what);
    // With count 0 nothing is copied, so points may be null; ReadEntry passes null for a sample
    // without vertices.
    if (count)
        std::memcpy(a.mutable_data(), points, count * sizeof(Point3));
}

}  // namespace qspy
