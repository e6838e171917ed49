# Installs the build into a fresh prefix and imports the installed Python module from a clean
# process: the system's Python finds it by its own rule for that prefix
# (site.getsitepackages), another Python through PYTHONPATH. The module must load the host
# library and the plug-in module installed beside it. Arguments: BUILD_DIR, PREFIX, PYTHON,
# SYSTEM_PYTHON (1 for the system's), MODULE_DIR (under the prefix), EXAMPLE, NUMPY_PATH (":DIR"
# of a NumPy for a Python without one, or empty).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()
file(GLOB module "${PREFIX}/${MODULE_DIR}/quillstream.*.so")
if(NOT module OR NOT EXISTS "${PREFIX}/${MODULE_DIR}/quillstream.pyi")
  message(FATAL_ERROR "the module and its stub were not installed in ${PREFIX}/${MODULE_DIR}")
endif()

if(SYSTEM_PYTHON)
  set(find "import site, sys; sys.path[:0] = site.getsitepackages(['${PREFIX}'])")
  set(env)
else()
  set(find "import sys")
  set(env "PYTHONPATH=${PREFIX}/${MODULE_DIR}${NUMPY_PATH}")
endif()
set(script "${find}
import quillstream
assert quillstream.__file__.startswith('${PREFIX}/'), quillstream.__file__
c = quillstream.open('${EXAMPLE}')
print(c.sample(0).vertices.shape)
m = quillstream.mesh('${EXAMPLE}', frame=3)
assert m.built and m.index == 3
host = [l for l in open('/proc/self/maps') if 'libqs_host' in l]
assert host and all('${PREFIX}/lib/' in l for l in host), host
")
# A clean process: nothing of the caller's environment but the PATH.
execute_process(COMMAND env -i "PATH=$ENV{PATH}" ${env} "${PYTHON}" -c "${script}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "(400, 3)\n")
  message(FATAL_ERROR "the installed module under ${PYTHON} (${rc}):\n${out}${err}")
endif()
