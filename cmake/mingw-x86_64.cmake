# Cross build for x86_64 Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
# With ZEQ_WINDOWS_QT (scripts/build-qt-windows.sh) the console too.
set(ZEQ_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
