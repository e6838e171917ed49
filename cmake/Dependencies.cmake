# Third-party packages, all from Debian. On a cross build for Windows fmt is used
# header-only and GoogleTest is built from Debian's sources.
if(WIN32)
  find_path(FMT_INCLUDE_DIR fmt/printf.h REQUIRED)
  add_library(qs_fmt INTERFACE)
  target_include_directories(qs_fmt SYSTEM INTERFACE ${FMT_INCLUDE_DIR})
  target_compile_definitions(qs_fmt INTERFACE FMT_HEADER_ONLY)
else()
  find_package(fmt REQUIRED)
  add_library(qs_fmt INTERFACE)
  target_link_libraries(qs_fmt INTERFACE fmt::fmt)
endif()
