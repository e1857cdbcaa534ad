#!/usr/bin/env bash
# console_test.sh PACKAGES DRIVER: unpacks zeqjtag-console and libzeqjtag1
# into a temporary folder and runs the console from there (and the pin view's
# --version, with its demonstration board present), offscreen, with no
# library path set and another folder as its working directory. Its own
# RUNPATH must find the unpacked library; the preloaded DRIVER opens the first
# adapter and runs a blind interrogation.
set -euo pipefail
. "$(dirname "$0")/packages.sh"
driver=$2
console_deb=$(zeq_package zeqjtag-console) || exit $?
library_deb=$(zeq_package libzeqjtag1) || exit $?

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$console_deb" "$root/tree"
dpkg-deb -x "$library_deb" "$root/tree"
console="$root/tree/usr/bin/zeqjtag-console"
library=$(find "$root/tree/usr/lib" -name libzeqjtag.so.1)
[ -n "$library" ] || fail "libzeqjtag1 holds no libzeqjtag.so.1"

# Relative to the program, so the unpacked tree finds its own library.
expected="\$ORIGIN:\$ORIGIN/../lib/$(basename "$(dirname "$library")")"
runpath=$(readelf -d "$console" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ "$runpath" = "$expected" ] || fail "RUNPATH is '$runpath', expected '$expected'"

mkdir "$root/elsewhere"
events="$root/events.txt"
(cd "$root/elsewhere" &&
 env -u LD_LIBRARY_PATH -u ZEQJTAG_SIM_CONFIG QT_QPA_PLATFORM=offscreen LD_PRELOAD="$driver" \
     ZEQ_TEST_EVENTS="$events" ZEQ_TEST_REPORT_LIBRARY=1 \
     ZEQ_TEST_CLICKS=btnJTAG_Open,btnJTAG_InitDevice,btnBlindInterrogation timeout 120 "$console") || fail "the console exited with status $?"
cat "$events"

loaded=$(sed -n 's/^library //p' "$events")
[ -e "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$library")" ] ||
    fail "the library was loaded from '$loaded', not from the unpacked tree"
[ "$(sed -n 2p "$events")" = "log Library loaded" ] || fail "the first log line is not 'Library loaded'"
grep -qx "log   Device 01:" "$events" || fail "the interrogation lists no device"
grep -qxF 'log     IDCODE returned: $12345679 == %0001 0010001101000101 01100111100 1' "$events" ||
    fail "the interrogation does not list the default adapter's device"
if grep -q '^log .*error' "$events" || grep -q '^no ' "$events"; then
    fail "a step failed"
fi
echo "the unpacked console loaded $library and listed the device"

# The pin view beside it: the same RUNPATH, its version, its demonstration
# board (the configuration and the fictional parts it names).
pins="$root/tree/usr/bin/zeqjtag-pins"
[ -x "$pins" ] || fail "zeqjtag-console holds no zeqjtag-pins"
runpath=$(readelf -d "$pins" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ "$runpath" = "$expected" ] || fail "zeqjtag-pins' RUNPATH is '$runpath', expected '$expected'"
"$pins" --version | grep -qx "zeqjtag-pins [0-9.]*" || fail "zeqjtag-pins --version"
for file in pins-demo.json ZQ44.bsd ZQB36.bsd; do
    [ -f "$root/tree/usr/share/zeqjtag/demo/$file" ] || fail "no demo/$file"
done
echo "the unpacked zeqjtag-pins answers and its demonstration board is there"
