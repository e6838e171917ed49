# Third-party packages, all from Debian. On a cross build for Windows the header-only ones
# come from Debian's headers and GoogleTest is built from Debian's sources
# (WindowsDependencies.cmake).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsDependencies.cmake)
  add_library(qs_fmt INTERFACE)
  target_link_libraries(qs_fmt INTERFACE fmt::fmt)
else()
  find_package(fmt REQUIRED)
  add_library(qs_fmt INTERFACE)
  target_link_libraries(qs_fmt INTERFACE fmt::fmt)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/PluginModule.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/DialogResources.cmake)
