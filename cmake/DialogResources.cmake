# qs_add_dialog_resources(<target> <script.rc>): an object library holding a module's compiled
# resource script, to link into the module (and into any program that links the module's code
# statically and shows its dialogs). On Windows the script compiles with the resource compiler
# into the binary's resource section, where the window system finds it by the module's instance
# handle. The script includes the project's own headers only (host/WindowStyles.h for the
# standard styles), never the operating system's.
function(qs_add_dialog_resources target script)
  add_library(${target} OBJECT ${script})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# qs_link_dialog_resources(<consumer> <target>): every binary that links <consumer> gets the
# resources' objects themselves on its link line (an archive member nothing refers to would be
# left out).
function(qs_link_dialog_resources consumer target)
  target_link_libraries(${consumer} INTERFACE $<TARGET_OBJECTS:${target}>)
  add_dependencies(${consumer} ${target})
endfunction()
