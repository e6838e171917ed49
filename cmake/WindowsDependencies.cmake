# Dependencies of the Windows cross build. Every find_package(fmt | CLI11 | nlohmann_json |
# GTest) in the tree is answered here through CMake's package redirects, so the same
# CMakeLists serve both platforms.
#
# The header-only packages are Debian's own headers. The cross compiler does not search
# /usr/include, and putting all of it on its path would mix glibc's headers in, so a folder in
# the build tree holds nothing but links to the packages' header folders.
set(QUILLSTREAM_DEBIAN_INCLUDE_DIR /usr/include CACHE PATH
    "Where the header-only Debian packages (fmt, CLI11, nlohmann-json) are installed")
set(QUILLSTREAM_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources to build for the target (Debian's googletest package)")

set(_qs_headers ${CMAKE_BINARY_DIR}/debian-headers)
set(_qs_redirects ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR})
file(MAKE_DIRECTORY ${_qs_headers})

# qs_header_only_package(<package> <header folder> <target> [definitions...]): when the folder
# exists, links it into the headers folder and makes find_package(<package>) give <target>.
function(qs_header_only_package package folder target)
  set(source ${QUILLSTREAM_DEBIAN_INCLUDE_DIR}/${folder})
  if(NOT IS_DIRECTORY ${source})
    return()  # find_package(<package> REQUIRED) then fails as usual
  endif()
  if(NOT EXISTS ${_qs_headers}/${folder})
    file(CREATE_LINK ${source} ${_qs_headers}/${folder} SYMBOLIC)
  endif()
  set(definitions "")
  if(ARGN)
    set(definitions "\n  INTERFACE_COMPILE_DEFINITIONS \"${ARGN}\"")
  endif()
  file(WRITE ${_qs_redirects}/${package}Config.cmake "\
# Written by cmake/WindowsDependencies.cmake.
if(NOT TARGET ${target})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES \"${_qs_headers}\"${definitions})
endif()
set(${package}_FOUND TRUE)
")
endfunction()

qs_header_only_package(fmt fmt fmt::fmt FMT_HEADER_ONLY=1)
qs_header_only_package(CLI11 CLI CLI11::CLI11)
qs_header_only_package(nlohmann_json nlohmann nlohmann_json::nlohmann_json)
find_package(fmt REQUIRED)

if(QUILLSTREAM_BUILD_TESTS)
  if(NOT EXISTS ${QUILLSTREAM_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${QUILLSTREAM_GTEST_SOURCE_DIR} "
                        "(Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${QUILLSTREAM_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock gmock_main)
    # Their headers are third-party: keep their warnings out of ours.
    get_target_property(_qs_dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
    set_target_properties(${lib} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_qs_dirs}")
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
  add_library(GTest::GTest ALIAS gtest)
  add_library(GTest::Main ALIAS gtest_main)
  file(WRITE ${_qs_redirects}/GTestConfig.cmake "\
# Written by cmake/WindowsDependencies.cmake: GoogleTest is built in this tree.
set(GTest_FOUND TRUE)
set(GTEST_FOUND TRUE)
")
endif()
