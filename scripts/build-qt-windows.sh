#!/usr/bin/env bash
# scripts/build-qt-windows.sh
# Builds Qt for x86_64 Windows from Debian's own qt6-base source, with
# MinGW-w64 and Debian's host Qt tools (moc, rcc, uic of the same version),
# and prints the folder it is installed in. Only what the console needs:
# Core, Gui, Widgets and Test, shared, with the Windows and offscreen platform
# plugins; the third-party libraries come bundled with the source.
#
# The install folder is named by the Qt version and a hash of this script's
# settings, under $ZEQ_QT_CACHE (default ${XDG_CACHE_HOME:-$HOME/.cache}/zeqjtag);
# a later run with the same settings finds it and builds nothing. The
# download uses apt with a private source list and private state and cache
# folders: the system's apt configuration is neither read for sources nor
# changed. Progress goes to stderr; stdout is only the install folder.
# With --print-prefix it only prints that folder, built or not.
set -euo pipefail

qt_version=6.4.2
triplet=x86_64-w64-mingw32
# The mirror the system's sources use, for deb-src lines of Debian 12.
mirror=${ZEQ_DEBIAN_MIRROR:-http://deb.debian.org/debian}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
host_cmake_dir=/usr/lib/$(uname -m)-linux-gnu/cmake

configure_args=(
    -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_SYSTEM_NAME=Windows
    -DCMAKE_SYSTEM_PROCESSOR=x86_64
    -DCMAKE_C_COMPILER=$triplet-gcc-posix
    -DCMAKE_CXX_COMPILER=$triplet-g++-posix
    -DCMAKE_RC_COMPILER=$triplet-windres
    -DCMAKE_FIND_ROOT_PATH=/usr/$triplet
    -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY
    -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=$host_cmake_dir
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    # Modules: Core, Gui, Widgets, Test.
    -DFEATURE_network=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_printsupport=OFF
    # No OpenGL; Qt 6.4.2's Windows plugin needs dynamic GL off with it.
    -DINPUT_opengl=no
    -DFEATURE_opengl=OFF
    -DFEATURE_dynamicgl=OFF
    -DFEATURE_vulkan=OFF
    # Direct2D stays: Qt 6.4.2's Gui builds its DirectWrite font database
    # only with it, and the Windows plugin uses that database regardless.
    # Debian's source has no tablet header.
    -DFEATURE_tabletevent=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF
)

settings_hash=$( (printf '%s\n' "$qt_version" "${configure_args[@]}"; $triplet-g++-posix -dumpfullversion) |
                 sha256sum | cut -c1-12)
cache_root=${ZEQ_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zeqjtag}
prefix=$cache_root/qt-$qt_version-$triplet-$settings_hash
stamp=$prefix/.zeqjtag-complete

if [ "${1:-}" = --print-prefix ]; then
    echo "$prefix"
    exit 0
fi
if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi
for tool in moc rcc uic; do
    [ -x /usr/lib/qt6/libexec/$tool ] || { echo "/usr/lib/qt6/libexec/$tool is missing (qt6-base-dev-tools)" >&2; exit 1; }
done

# The download and the build folder stay until the install is complete: a
# run that was stopped or failed goes on where it ended.
work=$cache_root/qt-$qt_version-$triplet-$settings_hash.work
rm -rf "$prefix"
src=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d -name "qt6-base-*" 2>/dev/null || true)
if [ -z "$src" ]; then
    echo "Downloading Debian's qt6-base $qt_version source" >&2
    rm -rf "$work"
    mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts" "$work/source"
    echo "deb-src [signed-by=$keyring] $mirror bookworm main" >"$work/apt/sources.list"
    apt_private=(-o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts="$work/apt/parts"
                 -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache"
                 -o APT::Sandbox::User="$(id -un)" -qq)
    apt-get "${apt_private[@]}" update >&2
    source_version=$(apt-cache "${apt_private[@]}" showsrc qt6-base |
                     sed -n 's/^Version: //p' | grep "^$qt_version+" | sort -V | tail -1)
    [ -n "$source_version" ] || { echo "no qt6-base $qt_version source at $mirror" >&2; exit 1; }
    (cd "$work/source" && apt-get "${apt_private[@]}" source "qt6-base=$source_version" >&2)
    src=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d -name "qt6-base-*")
fi
source_version=$(cd "$src" && dpkg-parsechangelog -S Version)

echo "Building Qt $qt_version for $triplet into $prefix" >&2
cmake -S "$src" -B "$work/build" --log-level=WARNING "${configure_args[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" >&2
cmake --build "$work/build" -j"$(nproc)" >&2
cmake --install "$work/build" >&2
echo "$source_version" >"$stamp"
rm -rf "$work"
echo "$prefix"
