#!/usr/bin/env bash
# tests/windows/wine_stage.sh NATIVE_BUILD_DIR
# The Windows builds, proven on Linux with MinGW-w64 and Wine (run by ./test
# after the Linux stages, from the top of the source tree):
#  - Qt for Windows, built once by scripts/build-qt-windows.sh into its cache
#    (or the folder ZEQ_WINDOWS_QT_DIR names), and with it the console
#    (ZEQ_WINDOWS_CONSOLE=0: without the console and the installer);
#  - the x86_64 cross build: ZEQJTAG.DLL, zeqjtag-rbb-server.exe, zeqjtag.exe
#    and every test that needs no POSIX processes (with the console: the
#    window's too, offscreen; zeqjtag.exe run as its user runs it), run by
#    ctest under Wine;
#  - the i686 build of ZEQJTAG.DLL alone: exactly the 26 undecorated exports; with
#    ZEQ_WINE32_VIA_QEMU=1 also the vendor-style caller and the library's
#    API tests under 32-bit Wine through qemu-i386 (tests/windows/wine32_qemu.sh);
#  - a Windows-built probe drives the Linux zeqjtag-rbb-server through one
#    blind interrogation and lists what the Linux probe lists over the
#    in-process chain;
#  - with the console: the real program started under Wine on a virtual X
#    display; the installer and the portable zip, the installer run
#    silently in a fresh Wine prefix, the installed console started on a
#    virtual X display and clicked, then uninstalled silently.
set -euo pipefail
. scripts/common.sh
native=${1:?native build folder}
x64=build/mingw-x86_64
x86=build/mingw-i686

# The console for Windows, its tests and the installer need Qt for Windows,
# built from source on the first run.
console=${ZEQ_WINDOWS_CONSOLE:-1}
qt=
if [ "$console" = 1 ]; then
    qt=${ZEQ_WINDOWS_QT_DIR:-}
    if [ -z "$qt" ]; then
        qt_start=$SECONDS
        qt=$(scripts/build-qt-windows.sh)
        echo "Qt for Windows: $qt ($((SECONDS - qt_start)) s)"
    fi
fi
# Done already when ./test built them in the background: then only checked.
tests/windows/cross_builds.sh "$qt"

# One prefix for the stage, under build/; one wineserver kept running for it,
# so that each program does not start its own.
export WINEPREFIX=$PWD/build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
# Wine's 64-bit loader for every "wine" and "wineboot" here, whether or not
# wine32 is installed (cmake/wine64/wine says why).
export PATH=$PWD/cmake/wine64:$PATH
start_wine_prefix() {
    # Exits non-zero when a server already runs for the prefix, which is as good.
    wineserver -p || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating the Wine prefix $WINEPREFIX"
        wineboot --init
        wineserver -w
        wineserver -p || true
    fi
    # The first program starts Wine's background services, which outlive it
    # and would hold ctest's output pipe open; start them here, on /dev/null.
    wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1
}
trap 'wineserver -k || true' EXIT
start_wine_prefix

echo "== Windows x86_64: the tests under Wine"
ctest --test-dir "$x64" --output-on-failure -j2

echo "== Windows x86_64: zeqjtag-rbb-server.exe starts and names its version"
wine "$x64/bin/zeqjtag-rbb-server.exe" --version </dev/null | tr -d '\r' | grep -x "zeqjtag-rbb-server [0-9.]*"

echo "== Windows i686: ZEQJTAG.DLL exports"
i686-w64-mingw32-objdump -p "$x86/bin/ZEQJTAG.DLL" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p'
cmake -DLIBRARY="$x86/bin/ZEQJTAG.DLL" -DOBJDUMP=i686-w64-mingw32-objdump -DHEADER=include/zeqjtag/zeqjtag.h \
      -P tests/library/api/CheckExports.cmake
# The i686 library under 32-bit Wine (tests/windows/wine32_qemu.sh). This
# kind of machine's kernel runs no 32-bit x86 code (a paravirtualised guest
# without 32-bit code segments): qemu-i386 runs it instead, through a handler
# registered for that part alone. Opt-in, since it changes the machine (the
# handler while it runs; the i386 architecture and wine32:i386 for good):
# ZEQ_WINE32_VIA_QEMU=1, which .ci/run sets. Without it, the part runs only
# where nothing needs setting up.
if [ "${ZEQ_WINE32_VIA_QEMU:-0}" = 1 ] || { zeq_runs_32bit_x86 && [ -x /usr/lib/wine/wine ]; }; then
    tests/windows/wine32_qemu.sh "$x86"
else
    i686-w64-mingw32-gcc -O2 -Wall -Wextra -Wpedantic -Werror -o "$x86/bin/winapi_caller.exe" tests/windows/WinApiCaller.c
    echo "== Windows i686: the 32-bit caller built, not run: this machine runs no 32-bit x86 programs" \
         "or has no wine32; ZEQ_WINE32_VIA_QEMU=1 sets up both (qemu-i386) and runs it with the library's tests"
fi

echo "== Windows x86_64 remote adapter against the Linux zeqjtag-rbb-server"
work=$(mktemp -d)
server_pid=
cleanup_remote() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap 'cleanup_remote; wineserver -k || true' EXIT
"$native/bin/zeqjtag-rbb-server" --adapter "ZW4402D B" --port 0 >"$work/server.out" &
server_pid=$!
for _ in $(seq 100); do
    grep -q '^listening on ' "$work/server.out" 2>/dev/null && break
    sleep 0.1
done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.out")
[ -n "$port" ] || { echo "zeqjtag-rbb-server did not start"; exit 1; }
cat >"$work/remote.json" <<JSON
{ "adapters": [ { "name": "ZW4402D SIM", "location": 1, "trst": "upper1",
                  "remote_bitbang": "127.0.0.1:$port" } ] }
JSON
ZEQJTAG_SIM_CONFIG= LD_LIBRARY_PATH= "$native/bin/chain_probe" "ZW4402D B" >"$work/in-process.txt"
ZEQJTAG_SIM_CONFIG="$work/remote.json" wine "$x64/bin/chain_probe.exe" "ZW4402D SIM" | tr -d '\r' >"$work/remote.txt"
echo "in process (Linux):"; sed 's/^/  /' "$work/in-process.txt"
echo "over remote_bitbang (Windows under Wine):"; sed 's/^/  /' "$work/remote.txt"
if ! [ -s "$work/in-process.txt" ] || ! diff -u "$work/in-process.txt" "$work/remote.txt"; then
    echo "The listings differ"
    exit 1
fi
grep -q '^connection from ' "$work/server.out" || { echo "the server saw no connection"; exit 1; }
echo "The listings are the same"
cleanup_remote
trap 'wineserver -k || true' EXIT

[ "$console" = 1 ] || exit 0
echo "== Windows x86_64: the installer and the portable zip"
packages=$(scripts/build-windows-installer.sh "$x64" build/windows-package)
echo "$packages"
# The zip carries the command line and its data in the program's folder.
zip=$(sed -n 2p <<<"$packages")
# The listing is read whole first: grep -q stops at its first match, and under
# pipefail unzip's broken pipe would fail the check for a file that is there.
listing=$(unzip -Z1 "$zip")
for file in zeqjtag.exe share/zeqjtag/parts.json share/zeqjtag/jep106.tsv; do
    grep -qx "[^/]*/$file" <<<"$listing" || { echo "$zip lacks $file"; exit 1; }
done
wineserver -k || true
tests/windows/installer_test.sh "$(head -1 <<<"$packages")" "$x64/testlibs/program/ZEQJTAG.DLL" \
    build/windows-console.png
