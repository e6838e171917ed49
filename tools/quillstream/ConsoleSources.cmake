# The script console of `quillstream run` and what it needs from the program, for the program
# itself, the script fuzzer and the replay of its kept inputs (paths from the source tree's top).
set(QS_CONSOLE_SOURCES
  tools/quillstream/ScriptConsole.cpp
  tools/quillstream/ScriptLine.cpp
  tools/quillstream/ConsoleHelp.cpp
  tools/quillstream/DialogConsole.cpp
  tools/quillstream/Published.cpp
  tools/quillstream/NamedParams.cpp
  tools/quillstream/Command.cpp
)
list(TRANSFORM QS_CONSOLE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
