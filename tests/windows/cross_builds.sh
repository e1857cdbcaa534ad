#!/usr/bin/env bash
# tests/windows/cross_builds.sh [QT_DIR]
# The Windows stage's two MinGW-w64 builds, from the top of the source tree:
# build/mingw-x86_64, everything Windows runs (with Qt for Windows in QT_DIR
# also the console, the pin view and their tests), and build/mingw-i686,
# ZEQJTAG.DLL alone, since no other 32-bit program ships. ./test starts this
# in the background at the lowest priority once Qt for Windows is there, so
# that the builds use the time the Linux stages leave idle; the stage then
# finds them done.
set -euo pipefail
. scripts/common.sh
qt=${1:-}
zeq_build build/mingw-x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DZEQ_WINDOWS_QT="$qt"
cmake -S . -B build/mingw-i686 --log-level=WARNING -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DZEQ_BUILD_TESTS=OFF
cmake --build build/mingw-i686 -j"$(nproc)" --target zeqjtag
