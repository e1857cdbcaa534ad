# Cross build for i686 Windows with Debian's MinGW-w64 (g++-mingw-w64-i686).
# Only the Qt-free targets: the Qt for Windows built here is x86_64.
set(ZEQ_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
