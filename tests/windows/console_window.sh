#!/usr/bin/env bash
# tests/windows/console_window.sh CONSOLE_FOLDER DECOY_DLL SCREENSHOT
# The Windows console as a user starts it: zeqjtag-console.exe from
# CONSOLE_FOLDER (with its ZEQJTAG.DLL and Qt files) under Wine, on a virtual
# X display with Qt's Windows platform plugin, started in a folder that holds
# DECOY_DLL as ZEQJTAG.DLL. Checks the window's size, that the log starts with
# "Library loaded", that a click on JTAG_GetDeviceNameLocID lists the
# library's own adapters (not the decoy's), and that Exit ends the program
# with status 0; saves the screen to SCREENSHOT. The log is read as a user
# copies it: select all, copy, and the X clipboard. Runs in the caller's
# WINEPREFIX; Wine's Tahoma is the window's face, as on Windows.
set -euo pipefail
. "$(dirname "$0")/wine_display.sh"
folder=${1:?console folder}
decoy=${2:?decoy ZEQJTAG.DLL}
screenshot=${3:?screenshot file}

# Window coordinates of what is clicked: the window's own layout.
get_device_name_button="125 51" # pnlTest (8, 8) + the button's middle (117, 43)
log_view="686 108"              # mmoInfo (334, 8, 705, 200)
exit_button="523 796"           # btnExit (8, 784, 1031, 25)

work=$(mktemp -d)
xvfb_pid=
console_pid=
cleanup() {
    [ -n "$console_pid" ] && kill "$console_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_wine_display "$work"

mkdir "$work/start"
cp "$decoy" "$work/start/ZEQJTAG.DLL"
(cd "$work/start" && ZEQJTAG_SIM_CONFIG= env -u QT_QPA_PLATFORM wine "$folder/zeqjtag-console.exe" >"$work/console.out" 2>&1) &
console_pid=$!

find_window() {
    xdotool search --onlyvisible --name '^ZEQJTAGDllInterface test$' 2>/dev/null | tail -1
}
timeout 120 xdotool search --sync --onlyvisible --name '^ZEQJTAGDllInterface test$' >/dev/null 2>&1 || true
sleep 2 # the first paint; a window Wine replaced meanwhile is looked up again
window=$(find_window)
[ -n "$window" ] || { echo "no console window"; cat "$work/console.out"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WIDTH x $HEIGHT at $X, $Y"

click() { # x y
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 1
}
log_lines() {
    # shellcheck disable=SC2086
    click $log_view
    xdotool key ctrl+a ctrl+c
    sleep 1
    timeout 20 xclip -o -selection clipboard | tr -d '\r'
}

log_lines >"$work/log-start.txt"
# shellcheck disable=SC2086
click $get_device_name_button
import -window root "$screenshot"
log_lines >"$work/log-click.txt"
# shellcheck disable=SC2086
click $exit_button
status=0
wait "$console_pid" || status=$?
console_pid=

echo "log at the start:"; sed 's/^/  /' "$work/log-start.txt"; echo
echo "log after the click:"; sed 's/^/  /' "$work/log-click.txt"; echo
failed=0
[ "$WIDTH x $HEIGHT" = "1047 x 814" ] || { echo "the window is $WIDTH x $HEIGHT, not 1047 x 814"; failed=1; }
[ "$(head -1 "$work/log-start.txt")" = "Library loaded" ] || { echo "the log does not start with Library loaded"; failed=1; }
grep -q "^JTAG_GetDeviceNameLocID: Device number 0 ('ZW4402D A') has location identifier" "$work/log-click.txt" ||
    { echo "the click did not list the library's first adapter"; failed=1; }
! grep -q "'TEST'" "$work/log-click.txt" || { echo "the decoy in the current folder was loaded"; failed=1; }
[ "$status" -eq 0 ] || { echo "the console ended with status $status"; failed=1; }
[ "$failed" -eq 0 ] || { cat "$work/console.out"; exit 1; }
echo "The console ran under Wine: screenshot $screenshot"
