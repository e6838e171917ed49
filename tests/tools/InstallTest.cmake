# Installs the build into a fresh prefix and runs the program from there. Arguments: BUILD_DIR,
# PREFIX, PROGRAM and MODULE (paths under the prefix), EXAMPLE (a cache to read), EMULATOR
# (what runs the program on a cross build, its words separated by "|").
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()
foreach(path ${PROGRAM} ${MODULE})
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "${path} was not installed")
  endif()
endforeach()

string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${PREFIX}/${PROGRAM}" --version
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
# The module found is the installed one, not the build's. A Windows program ends its lines
# with CR LF and writes its paths with backslashes.
string(REPLACE "\r" "" out "${out}")
string(REPLACE "\\" "/" out "${out}")
get_filename_component(leaf "${PREFIX}" NAME)
string(FIND "${out}" "${leaf}/${MODULE}\n" found)
if(NOT rc EQUAL 0 OR found EQUAL -1)
  message(FATAL_ERROR "the installed program's --version (${rc}) does not name the installed "
                      "module ${leaf}/${MODULE}:\n${out}${err}")
endif()

# eval loads the module and builds a mesh through it.
execute_process(COMMAND ${emulator} "${PREFIX}/${PROGRAM}" eval "${EXAMPLE}" --frame 3 --json
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"built\":true")
  message(FATAL_ERROR "the installed program's eval (${rc}):\n${out}${err}")
endif()
