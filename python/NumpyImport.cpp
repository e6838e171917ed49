// Importing NumPy.
#include "NumpyImport.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace qspy {

// Only an ImportError means NumPy is missing; any other Python error raised while importing NumPy
// propagates unchanged.
void ImportNumpy() {
    try {
        py::module_::import("numpy");
        return;
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_ImportError))
            throw;
    }
    const py::module_ sys = py::module_::import("sys");
    // The running interpreter's major and minor version, from sys.version_info, so that the
    // message can set it beside the version the module was built for.
    const std::string running = py::str("{}.{}").format(sys.attr("version_info")[py::int_(0)],
                                                        sys.attr("version_info")[py::int_(1)]);
    throw py::import_error(
        std::string("quillstream needs NumPy in this Python (") + running +
        "), which has none: install NumPy 1.x for it (the module was built for Python " +
        QS_PYTHON_BUILD_VERSION " against the NumPy in " QS_NUMPY_PARENT_DIR
        "), or put a folder holding only a link to that NumPy on PYTHONPATH");
}

}  // namespace qspy
