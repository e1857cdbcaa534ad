# zeq_stdcall_def(PLAIN_DEF HEADER OUTPUT)
# On 32-bit Windows the entry points are stdcall: their symbols, and what a
# caller built with the header links against, carry an @<bytes> suffix
# (JTAG_Close@4). This writes OUTPUT, the .def file PLAIN_DEF with each name
# so decorated, the byte count taken from the name's prototype in HEADER
# (NAME_fn(...)): every argument of the contract is 4 bytes there.
function(zeq_stdcall_def plain header output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${plain} ${header})
  file(READ ${header} text)
  file(STRINGS ${plain} lines)
  set(result)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*$")
      set(name ${CMAKE_MATCH_1})
      if(NOT text MATCHES "[ \t\n]${name}_fn\\(([^)]*)\\)")
        message(FATAL_ERROR "${header} has no prototype ${name}_fn for ${name} of ${plain}")
      endif()
      string(STRIP "${CMAKE_MATCH_1}" arguments)
      set(count 0)
      if(NOT arguments STREQUAL "void" AND NOT arguments STREQUAL "")
        string(REGEX MATCHALL "," commas "${arguments}")
        list(LENGTH commas count)
        math(EXPR count "${count} + 1")
      endif()
      math(EXPR bytes "${count} * 4")
      string(APPEND result "    ${name}@${bytes} == ${name}\n")
    else()
      string(APPEND result "${line}\n")
    endif()
  endforeach()
  # Rewritten only when it changes, so that the DLL relinks only then.
  file(WRITE ${output}.new "${result}")
  file(COPY_FILE ${output}.new ${output} ONLY_IF_DIFFERENT)
endfunction()
