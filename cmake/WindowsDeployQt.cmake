# What windeployqt puts beside a Qt Widgets program, installed beside the
# console: the Qt libraries it links, the Windows platform plugin (no style
# plugin: the console draws with Qt's built-in Fusion), and with MinGW-w64
# the runtime those Qt libraries were built against
# (the project's own programs and ZEQJTAG.DLL carry theirs).
set(ZEQ_QT_LIBRARIES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>)
set(ZEQ_MINGW_RUNTIME)
if(MINGW)
  set(ZEQ_MINGW_RUNTIME_NAMES libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
endif()
foreach(runtime IN LISTS ZEQ_MINGW_RUNTIME_NAMES)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${runtime_path}" OR NOT EXISTS "${runtime_path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} knows no ${runtime}")
  endif()
  file(REAL_PATH "${runtime_path}" runtime_path)
  list(APPEND ZEQ_MINGW_RUNTIME ${runtime_path})
endforeach()

install(FILES ${ZEQ_QT_LIBRARIES} ${ZEQ_MINGW_RUNTIME} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Console)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
  DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms COMPONENT Console)

# The same files, with the test library and the offscreen platform plugin,
# copied into a build folder by the custom target NAME, so that the programs
# built there run under Wine as they are.
function(zeq_qt_runtime_into name folder)
  add_custom_target(${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZEQ_QT_LIBRARIES} $<TARGET_FILE:Qt6::Test> ${ZEQ_MINGW_RUNTIME}
            ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
            $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin> ${folder}/platforms
    VERBATIM)
endfunction()
zeq_qt_runtime_into(zeq_qt_runtime ${ZEQ_BIN_DIR})
add_dependencies(zeqconsole zeq_qt_runtime)
