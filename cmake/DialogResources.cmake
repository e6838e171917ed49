# qs_add_dialog_resources(<target> <script.rc> [DEPENDS <headers>...]): an object library
# holding a compiled resource script, to link into a module (and into any program that links
# the module's code statically and shows its dialogs). The window system finds the resources
# by the binary's instance handle. On Windows the script compiles with the resource compiler
# into the binary's resource section. Elsewhere the same compiler (mingw-w64's windres) writes
# the binary resource file, which host/platform/posix/ResourceNote.cpp embeds in the binary as a note.
# The script includes the project's own headers only (host/WindowStyles.h for the standard
# styles), never the operating system's; DEPENDS names them for the rebuild.
function(qs_add_dialog_resources target script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
  if(WIN32)
    add_library(${target} OBJECT ${script})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    # The build does not scan a resource script's includes.
    set_property(SOURCE ${script} APPEND PROPERTY OBJECT_DEPENDS
                 ${PROJECT_SOURCE_DIR}/host/WindowStyles.h ${arg_DEPENDS})
    return()
  endif()
  find_program(QS_WINDRES NAMES x86_64-w64-mingw32-windres REQUIRED
               DOC "mingw-w64's resource compiler (Debian's binutils-mingw-w64-x86-64)")
  get_filename_component(name ${script} NAME_WE)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${target}/${name}.res)
  add_custom_command(
    OUTPUT ${res}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${target}
    COMMAND ${QS_WINDRES} -I ${PROJECT_SOURCE_DIR} -O res ${script} ${res}
    DEPENDS ${script} ${PROJECT_SOURCE_DIR}/host/WindowStyles.h ${arg_DEPENDS}
    COMMENT "Compiling the resource script ${name}.rc"
    VERBATIM)
  set(note ${PROJECT_SOURCE_DIR}/host/platform/posix/ResourceNote.cpp)
  add_library(${target} OBJECT ${note} ${res})
  target_compile_definitions(${target} PRIVATE QS_RESOURCE_FILE="${res}")
  set_property(SOURCE ${note} APPEND PROPERTY OBJECT_DEPENDS ${res})
endfunction()

# qs_link_dialog_resources(<consumer> <target>): every binary that links <consumer> gets the
# resources' objects themselves on its link line (an archive member nothing refers to would be
# left out).
function(qs_link_dialog_resources consumer target)
  target_link_libraries(${consumer} INTERFACE $<TARGET_OBJECTS:${target}>)
  add_dependencies(${consumer} ${target})
endfunction()
