# `cmake --install <build> --prefix DIR`: the program in DIR/bin, the host library in DIR/lib,
# the plug-in module in DIR/lib/quillstream. On Windows the program and both DLLs go to DIR/bin,
# where the system looks for a program's DLLs. The program finds the module in either place
# (FindPluginModule, tools/quillstream/PluginHost.cpp); the run paths below find the host
# library from the program and from the module.
if(TARGET quillstream)
  set_target_properties(quillstream PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
  install(TARGETS quillstream RUNTIME DESTINATION bin)
endif()

# Import libraries of the Windows DLLs: nothing links against them once installed.
install(TARGETS qs_host
  RUNTIME DESTINATION bin
  LIBRARY DESTINATION lib
  ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
set_target_properties(QuillstreamReader PROPERTIES INSTALL_RPATH "$ORIGIN/..")
install(TARGETS QuillstreamReader
  RUNTIME DESTINATION bin
  LIBRARY DESTINATION lib/quillstream
  ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
