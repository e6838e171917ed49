# Runs BlenderShot.py in Blender, headless and without the user's settings. Arguments: BLENDER
# (empty or NOTFOUND when it is not installed), QUILLSTREAM, SCRIPT, OUTDIR.
if(NOT BLENDER OR NOT EXISTS "${BLENDER}")
  message(STATUS "blender is not installed: skipped")
  return()
endif()
file(REMOVE_RECURSE "${OUTDIR}")
execute_process(COMMAND "${BLENDER}" -b --factory-startup --python-exit-code 1
                        --python "${SCRIPT}" -- "${QUILLSTREAM}" "${OUTDIR}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Blender's shot did not convert as it evaluated (${rc}):\n${out}${err}")
endif()
message(STATUS "${out}")
