# cmake -DBINARY=<program> -DEXPECTED=<runpath> -P CheckRunpath.cmake
# Fails unless the binary's RUNPATH is exactly EXPECTED and every entry is
# anchored at $ORIGIN or absolute: an empty or relative entry would make glibc
# search the current directory.
execute_process(COMMAND readelf -d ${BINARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${BINARY}")
endif()
string(REGEX MATCH "\\(RUNPATH\\)[^\n]*\\[([^]]*)\\]" match "${dynamic}")
set(runpath "${CMAKE_MATCH_1}")
if(NOT runpath STREQUAL EXPECTED)
  message(FATAL_ERROR "RUNPATH of ${BINARY} is '${runpath}', expected exactly '${EXPECTED}'")
endif()
string(REPLACE ":" ";" entries "${runpath}:")
list(POP_BACK entries)
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^(\\$ORIGIN(/|$)|/)")
    message(FATAL_ERROR "RUNPATH of ${BINARY} has the entry '${entry}', which glibc reads from the current directory")
  endif()
endforeach()
