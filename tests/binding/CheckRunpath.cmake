# Fails unless the binary's RUNPATH is exactly $ORIGIN.
execute_process(COMMAND readelf -d ${BINARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${BINARY}")
endif()
string(REGEX MATCH "\\(RUNPATH\\)[^\n]*\\[([^]]*)\\]" match "${dynamic}")
if(NOT CMAKE_MATCH_1 STREQUAL "$ORIGIN")
  message(FATAL_ERROR "RUNPATH of ${BINARY} is '${CMAKE_MATCH_1}', expected exactly '$ORIGIN'")
endif()
