# cmake -DLIBRARY=<libzeqjtag.so> -DHEADER=<zeqjtag.h> -P CheckExports.cmake
# The library's dynamic symbol table must define exactly the header's 26
# entry points.
file(READ ${HEADER} header)
string(REGEX MATCHALL "X\\(JTAG_[A-Za-z]+\\)" entries "${header}")
set(expected)
foreach(entry IN LISTS entries)
  string(REGEX MATCH "JTAG_[A-Za-z]+" name "${entry}")
  list(APPEND expected ${name})
endforeach()
list(SORT expected)

execute_process(COMMAND nm -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" rows "${table}")
set(defined)
foreach(row IN LISTS rows)
  if(row MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
    list(APPEND defined ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT defined)

list(LENGTH expected expectedCount)
if(NOT expectedCount EQUAL 26 OR NOT defined STREQUAL expected)
  message(FATAL_ERROR "exported: ${defined}\nexpected (${expectedCount}): ${expected}")
endif()
message(STATUS "libzeqjtag exports exactly the ${expectedCount} entry points")
