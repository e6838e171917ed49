# qs_add_plugin_module(<target> <sources>...): the plug-in as the module the host loads at run
# time, a shared object on Linux and a DLL on Windows, named <target>.so / <target>.dll.
# Only functions marked QS_EXPORT (host/Export.h) are exported, and they must be defined in the
# module's own sources: symbols of the static libraries linked into it stay hidden. The module's
# load entry, DllMain (host/Export.h), is called on load and unload on every platform (elsewhere
# than Windows by the host's qs_module_entry objects).
function(qs_add_plugin_module target)
  add_library(${target} SHARED ${ARGN})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    # Without dllexport marks the linker would export every symbol.
    target_link_options(${target} PRIVATE -Wl,--exclude-all-symbols)
  else()
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
    # What Windows' loader does for a DLL: the load entry (DllMain) runs on load and unload.
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:qs_module_entry>)
    target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
  endif()
endfunction()
