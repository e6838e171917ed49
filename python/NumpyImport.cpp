// Importing NumPy.
#include "NumpyImport.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace qspy {

void ImportNumpy() {
    try {
        py::module_::import("numpy");
        return;
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_ImportError))
            throw;
    }
    const py::module_ sys = py::module_::import("sys");
    const std::string running = py::str("{}.{}").format(sys.attr("version_info")[py::int_(0)],
                                                        sys.attr("version_info")[py::int_(1)]);
    const char* const built = QS_PYTHON_BUILD_VERSION;
    py::object found = py::none();
    if (running == built) {
        py::list where;
        where.append(QS_NUMPY_PARENT_DIR);
        found = py::module_::import("importlib.machinery")
                   .attr("PathFinder")
                   .attr("find_spec")("numpy", where);
    }
    if (found.is_none())
        throw py::import_error(std::string("quillstream needs NumPy: this Python (") + running +
                               ") has none, and the module was built for Python " + built +
                               " with the NumPy in " QS_NUMPY_PARENT_DIR);
    // Imported as the import system does it: the module is in sys.modules before it runs, so
    // that its own submodules find it.
    const py::module_ util = py::module_::import("importlib.util");
    py::object numpy = util.attr("module_from_spec")(found);
    sys.attr("modules")["numpy"] = numpy;
    try {
        found.attr("loader").attr("exec_module")(numpy);
    } catch (...) {
        sys.attr("modules").attr("pop")("numpy", py::none());
        throw;
    }
}

}  // namespace qspy
