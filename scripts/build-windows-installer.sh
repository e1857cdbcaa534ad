#!/usr/bin/env bash
# scripts/build-windows-installer.sh X64_BUILD_DIR OUT_DIR
# From an x86_64 Windows build with Qt (ZEQ_WINDOWS_QT): installs it into a
# staging folder, then makes OUT_DIR/zeqjtag-setup-<version>-x86_64.exe with
# NSIS (dist/windows/zeqjtag.nsi) and OUT_DIR/zeqjtag-<version>-x86_64.zip,
# the same files in one folder to unpack anywhere. The install's bin folder
# is the program folder: the console, the pin view, zeqjtag.exe and its
# share\zeqjtag data (the pin view's demonstration board among it),
# ZEQJTAG.DLL, the server and Qt. Prints both paths.
set -euo pipefail
build=${1:?x86_64 Windows build folder}
out=${2:?output folder}
cd "$(dirname "$0")/.."

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "$build is no configured build" >&2; exit 1; }
[ -f "$build/bin/zeqjtag-console.exe" ] || { echo "$build has no zeqjtag-console.exe (configure it with ZEQ_WINDOWS_QT)" >&2; exit 1; }
[ -f "$build/bin/zeqjtag.exe" ] || { echo "$build has no zeqjtag.exe" >&2; exit 1; }
[ -f "$build/bin/zeqjtag-pins.exe" ] || { echo "$build has no zeqjtag-pins.exe" >&2; exit 1; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
files=$work/zeqjtag-$version-x86_64
mv "$work/prefix/bin" "$files"
# Debug information stays in the build: the installed files carry none.
find "$files" \( -name '*.exe' -o -name '*.dll' -o -name '*.DLL' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# What the installer writes and the uninstaller removes, folder by folder.
lists=$work/lists
mkdir "$lists"
(
    cd "$files"
    for dir in $(find . -type d | sort); do
        rel=${dir#.}
        echo "SetOutPath \"\$INSTDIR${rel//\//\\}\""
        find "$dir" -maxdepth 1 -type f | sort | while read -r file; do
            echo "File \"$files/${file#./}\""
        done
    done >"$lists/install-files.nsh"
    find . -type f | sort | while read -r file; do
        rel=${file#.}
        echo "Delete \"\$INSTDIR${rel//\//\\}\""
    done >"$lists/uninstall-files.nsh"
    find . -mindepth 1 -type d | sort -r | while read -r dir; do
        rel=${dir#.}
        echo "RMDir \"\$INSTDIR${rel//\//\\}\""
    done >>"$lists/uninstall-files.nsh"
)

setup=$out/zeqjtag-setup-$version-x86_64.exe
makensis -V2 -DVERSION="$version" -DFILES="$lists" -DOUTFILE="$setup" dist/windows/zeqjtag.nsi >&2
zip=$out/zeqjtag-$version-x86_64.zip
rm -f "$zip"
(cd "$work" && zip -qr "$zip" "$(basename "$files")")
echo "$setup"
echo "$zip"
