# Run by CPack once the package's files are in its staging folder: strips every program and
# module as Debian strips its own packages. CPack's own strip keeps the compiler's .comment and
# the .note sections, which a distribution's package does not carry.
find_program(strip_tool NAMES strip REQUIRED)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(stripped 0)
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND "${strip_tool}" --remove-section=.comment --remove-section=.note
    --strip-unneeded "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Could not strip ${file}")
  endif()
  math(EXPR stripped "${stripped} + 1")
endforeach()
# Finding none would mean the staging folder is not where this looks.
if(stripped EQUAL 0)
  message(FATAL_ERROR "No program found to strip in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
