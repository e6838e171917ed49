# `cmake --install <build> --prefix DIR`: the program in DIR/bin, the plug-in module and the host
# library in DIR/lib. On Windows every DLL goes to DIR/bin beside the program, where the system
# looks for them. The program finds its module next to itself or in ../lib
# (tools/quillstream/ModuleLocation.cpp); the run paths below find the host library from there.
set(_qs_runtime_artifacts
  RUNTIME DESTINATION bin
  LIBRARY DESTINATION lib
  # Import libraries of the Windows DLLs: nothing here links against them once installed.
  ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)

if(TARGET quillstream)
  set_target_properties(quillstream PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
  install(TARGETS quillstream RUNTIME DESTINATION bin)
endif()

set_target_properties(QuillstreamReader PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS QuillstreamReader ${_qs_runtime_artifacts})

# The host is a library of its own when it is built shared: the program and the module share it.
get_target_property(_qs_host_type qs_host TYPE)
if(_qs_host_type STREQUAL "SHARED_LIBRARY")
  set_target_properties(qs_host PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS qs_host ${_qs_runtime_artifacts})
endif()
