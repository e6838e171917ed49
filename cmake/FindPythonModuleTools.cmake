# What the Python module is built with: the system's Python 3 (the interpreter Debian's Blender
# embeds, and the one whose NumPy Debian packages), its headers, pybind11 and NumPy. Sets
# QS_PYTHON_TOOLS_FOUND, and QS_NUMPY_PARENT_DIR to the folder that holds that NumPy.
set(QS_PYTHON_TOOLS_FOUND OFF)
if(NOT Python_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
endif()
find_package(Python 3.8 COMPONENTS Interpreter Development.Module QUIET)
if(Python_FOUND)
  set(PYBIND11_FINDPYTHON ON)
  find_package(pybind11 2.6 CONFIG QUIET)
  execute_process(
    COMMAND ${Python_EXECUTABLE} -c
            "import numpy, os; print(os.path.dirname(os.path.dirname(numpy.__file__)))"
    OUTPUT_VARIABLE QS_NUMPY_PARENT_DIR OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _qs_numpy ERROR_QUIET)
  if(pybind11_FOUND AND _qs_numpy EQUAL 0)
    set(QS_PYTHON_TOOLS_FOUND ON)
  endif()
endif()
