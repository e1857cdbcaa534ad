# Cross build for x86_64 Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
# Only the Qt-free targets are built: there is no Qt for Windows here.
set(ZEQ_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
