# Outputs are on the disk before they take their name, and their folder's entry after: the
# system calls of `quillstream make` and `convert`, as strace records them, in this order:
# the temporary file created, fsync of it, its rename onto the name, fsync of the folder.
# Arguments: -DSTRACE= -DQUILLSTREAM= -DOUT_DIR=
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})

function(expect_durable what)
  set(log ${OUT_DIR}/${what}.strace)
  execute_process(
    COMMAND ${STRACE} -f -e trace=openat,fsync,fdatasync,close,rename,renameat,renameat2 -o ${log}
            ${ARGN}
    WORKING_DIRECTORY ${OUT_DIR} RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${what}: exit ${code}: ${err}")
  endif()
  file(STRINGS ${log} lines)
  set(step created)
  foreach(line IN LISTS lines)
    if(step STREQUAL created AND line MATCHES "openat\\(AT_FDCWD, \"([^\"]*\\.partial)\", [^)]*O_EXCL[^)]*\\) = ([0-9]+)")
      set(temp ${CMAKE_MATCH_1})
      set(fd ${CMAKE_MATCH_2})
      set(step synced)
    elseif(step STREQUAL synced AND line MATCHES "(fsync|fdatasync)\\(${fd}\\) += 0")
      set(step renamed)
    elseif(step STREQUAL synced AND line MATCHES "rename.*\"${temp}\"")
      message(FATAL_ERROR "${what}: ${temp} renamed before it was synced")
    elseif(step STREQUAL renamed AND line MATCHES "rename[a-z0-9]*\\(.*\"${temp}\", .*\\) = 0")
      set(step folder)
    elseif(step STREQUAL folder AND line MATCHES "openat\\(AT_FDCWD, \"[^\"]*\", [^)]*O_DIRECTORY[^)]*\\) = ([0-9]+)")
      set(dirfd ${CMAKE_MATCH_1})
    elseif(step STREQUAL folder AND DEFINED dirfd AND line MATCHES "fsync\\(${dirfd}\\) += 0")
      set(step done)
    endif()
  endforeach()
  if(NOT step STREQUAL done)
    message(FATAL_ERROR "${what}: the calls stopped short of '${step}' (strace log: ${log})")
  endif()
  message(STATUS "${what}: create, fsync, rename, fsync of the folder")
endfunction()

expect_durable(make ${QUILLSTREAM} make wave.hmf --grid 8 --frames 4)
foreach(frame 0001 0002)
  file(WRITE ${OUT_DIR}/shot_${frame}.obj "v 0 0 0\nv 1 0 0\nv 0 1 ${frame}\nf 1 2 3\n")
endforeach()
expect_durable(convert ${QUILLSTREAM} convert "shot_####.obj" -o shot.hmf)
