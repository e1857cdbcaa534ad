# The cross build's two outside dependencies, taken from the host without a
# download and without adding the host's /usr/include:
#  - nlohmann-json is header-only: its one folder, through a staging folder
#    that holds nothing else;
#  - GoogleTest is built from the sources Debian's libgtest-dev ships.
set(ZEQ_HOST_NLOHMANN_DIR /usr/include/nlohmann)
if(NOT EXISTS ${ZEQ_HOST_NLOHMANN_DIR}/json.hpp)
  message(FATAL_ERROR "${ZEQ_HOST_NLOHMANN_DIR}/json.hpp is missing (Debian package nlohmann-json3-dev)")
endif()
set(ZEQ_STAGED_INCLUDE ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${ZEQ_STAGED_INCLUDE})
file(CREATE_LINK ${ZEQ_HOST_NLOHMANN_DIR} ${ZEQ_STAGED_INCLUDE}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ZEQ_STAGED_INCLUDE})

if(ZEQ_BUILD_TESTS)
  set(ZEQ_HOST_GOOGLETEST /usr/src/googletest)
  if(NOT EXISTS ${ZEQ_HOST_GOOGLETEST}/CMakeLists.txt)
    message(FATAL_ERROR "${ZEQ_HOST_GOOGLETEST} is missing (Debian package libgtest-dev)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZEQ_HOST_GOOGLETEST} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# Qt for Windows: a prefix built by scripts/build-qt-windows.sh, whose tools
# (moc, rcc, uic) are the host's Qt of the same version.
set(ZEQ_WINDOWS_QT "" CACHE PATH "Qt for Windows built by scripts/build-qt-windows.sh; empty: no console")
if(ZEQ_WINDOWS_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ZEQ_WINDOWS_QT})
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)
endif()
