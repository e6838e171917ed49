# The Python module's tests under every interpreter that should load it: the one it is built
# for (the system's, which Debian's Blender embeds) and the first python3 on the PATH when that
# is another Python of the same version. Each also installs the tree and imports the installed
# module from a clean process.
set(_qs_pythons "system=${Python_EXECUTABLE}")
find_program(QS_PATH_PYTHON3 python3 DOC "The first python3 on the PATH, tested beside the system's")
if(QS_PATH_PYTHON3)
  execute_process(
    COMMAND ${QS_PATH_PYTHON3} -c
            "import sys; print(sys.executable + ';' + '%d.%d' % sys.version_info[:2])"
    OUTPUT_VARIABLE _qs_path_python OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  list(GET _qs_path_python 0 _qs_path_exe)
  list(GET _qs_path_python 1 _qs_path_version)
  if(_qs_path_exe AND NOT _qs_path_exe STREQUAL Python_EXECUTABLE
     AND _qs_path_version STREQUAL "${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}")
    list(APPEND _qs_pythons "path=${_qs_path_exe}")
  endif()
endif()

# A Python without a NumPy of its own is given the system's, alone, as a user would give it:
# a folder holding only a link to it, on PYTHONPATH.
set(_qs_numpy_only ${QS_TEST_OUTPUT_DIR}/numpy-only)
file(MAKE_DIRECTORY ${_qs_numpy_only})
file(CREATE_LINK ${QS_NUMPY_PARENT_DIR}/numpy ${_qs_numpy_only}/numpy SYMBOLIC)

foreach(entry ${_qs_pythons})
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 tag)
  list(GET entry 1 interpreter)
  set(_qs_numpy_path)
  if(NOT tag STREQUAL "system")
    execute_process(COMMAND ${interpreter} -c "import numpy" RESULT_VARIABLE _qs_has_numpy
                    OUTPUT_QUIET ERROR_QUIET)
    if(NOT _qs_has_numpy EQUAL 0)
      set(_qs_numpy_path ":${_qs_numpy_only}")
    endif()
  endif()
  add_test(NAME qs_python_${tag}
           COMMAND ${CMAKE_COMMAND} -E env
                   PYTHONPATH=$<TARGET_FILE_DIR:qs_python>${_qs_numpy_path}
                   QS_TOOL=$<TARGET_FILE:quillstream>
                   QS_EXAMPLES=${PROJECT_SOURCE_DIR}/examples
                   QS_TEST_OUTPUT=${QS_TEST_OUTPUT_DIR}
                   ${interpreter} ${CMAKE_CURRENT_LIST_DIR}/test_quillstream.py)
  set_tests_properties(qs_python_${tag} PROPERTIES TIMEOUT 300)
  add_test(NAME qs_python_install_${tag}
           COMMAND ${CMAKE_COMMAND}
                   -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${QS_TEST_OUTPUT_DIR}/python-install-${tag}
                   -DPYTHON=${interpreter}
                   -DSYSTEM_PYTHON=$<STREQUAL:${tag},system>
                   -DNUMPY_PATH=${_qs_numpy_path}
                   -DMODULE_DIR=${QS_PYTHON_MODULE_DIR}
                   -DEXAMPLE=${PROJECT_SOURCE_DIR}/examples/wave.hmf
                   -P ${CMAKE_CURRENT_LIST_DIR}/InstallTest.cmake)
  set_tests_properties(qs_python_install_${tag} PROPERTIES TIMEOUT 300)
endforeach()

# The Blender add-on in Debian's Blender, which embeds the system's Python.
find_program(QS_BLENDER blender DOC "Blender, for the add-on's tests")
if(QS_BLENDER)
  add_test(NAME qs_blender_addon
           COMMAND ${CMAKE_COMMAND} -E env
                   BLENDER_USER_SCRIPTS=${QS_TEST_OUTPUT_DIR}/blender-scripts
                   ${QS_BLENDER} -b --factory-startup --python-exit-code 1
                   --python ${PROJECT_SOURCE_DIR}/tests/blender/test_addon.py --
                   $<TARGET_FILE_DIR:qs_python> ${QS_BLENDER_ADDON_ZIP} $<TARGET_FILE:quillstream>
                   ${PROJECT_SOURCE_DIR}/examples/wave.hmf ${QS_TEST_OUTPUT_DIR})
  set_tests_properties(qs_blender_addon PROPERTIES TIMEOUT 600)
endif()
