# Turns data/jep106.tsv (BANK<TAB>CODE<TAB>NAME lines, '#' comments, the first
# comment naming the revision) into a C++ table sorted by bank and code.
#   cmake -DINPUT=jep106.tsv -DOUTPUT=Jep106Table.inc -P GenerateJep106Table.cmake
file(READ "${INPUT}" text)
string(REGEX MATCH "JEP106[A-Z]+(\\.[0-9]+)?" revision "${text}")
if(NOT revision)
  message(FATAL_ERROR "${INPUT}: the first comment must name the JEP106 revision")
endif()
string(REGEX REPLACE "#[^\n]*\n" "" text "${text}")
string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "\"" "\\\"" text "${text}")
string(REGEX REPLACE "([0-9]+)\t([0-9]+)\t([^\n]*)\n" "    {\\1, \\2, \"\\3\"},\n" entries "${text}")
if(entries MATCHES "\t")
  message(FATAL_ERROR "${INPUT}: a line is not BANK<TAB>CODE<TAB>NAME")
endif()
set(content "constexpr Jep106Entry Jep106Table[] = {\n${entries}};\nconstexpr const char *Jep106TableRevision = \"${revision}\";\n")
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
