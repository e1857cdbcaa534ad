#!/usr/bin/env bash
# tests/windows/pins_window.sh PROGRAM_FOLDER SCREENSHOT
# The Windows pin view as a user starts it on the demonstration board:
# zeqjtag-pins.exe from PROGRAM_FOLDER (with its ZEQJTAG.DLL, Qt files and
# share\zeqjtag\demo) under Wine, on a virtual X display with Qt's Windows
# platform plugin, opened on the board's second device. Checks what Edit ->
# Copy puts on the clipboard (the header line, the pulled-up PA(1) at 1, the
# clock's pin changing) and that File -> Quit ends the program with status 0;
# saves the screen to SCREENSHOT. Runs in the caller's WINEPREFIX.
set -euo pipefail
. "$(dirname "$0")/wine_display.sh"
folder=$(cd "${1:?program folder}" && pwd)
screenshot=${2:?screenshot file}

work=$(mktemp -d)
xvfb_pid=
pins_pid=
cleanup() {
    [ -n "$pins_pid" ] && kill "$pins_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_wine_display "$work"

# The demonstration board's files by their Windows names, as a user types
# them: through Wine's drive Z:, the Unix root.
demo="Z:${folder//\//\\}\\share\\zeqjtag\\demo"
(cd "$work" && ZEQJTAG_SIM_CONFIG="$demo\\pins-demo.json" env -u QT_QPA_PLATFORM \
    wine "$folder/zeqjtag-pins.exe" -a Demo --device 2 --bsdl-dir "$demo" >"$work/pins.out" 2>&1) &
pins_pid=$!

timeout 120 xdotool search --sync --onlyvisible --name '^ZEQJTAG Pins — ZQ44$' >/dev/null 2>&1 || true
sleep 3 # samples taken, the first paints done; a window Wine replaced meanwhile is looked up again
window=$(xdotool search --onlyvisible --name '^ZEQJTAG Pins — ZQ44$' 2>/dev/null | tail -1) || true
[ -n "$window" ] || { echo "no pin view window"; cat "$work/pins.out"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WIDTH x $HEIGHT at $X, $Y"

# The menus by their keys, as a user without a mouse reaches them.
menu() { # menu-letter item-letter
    xdotool mousemove --window "$window" 10 10
    xdotool key --delay 200 "alt+$1" "$2"
    sleep 1
}
menu e c # Edit -> Copy
timeout 20 xclip -o -selection clipboard | tr -d '\r' >"$work/table.txt" || true
import -window root "$screenshot"
menu f q # File -> Quit
status=0
for _ in $(seq 60); do kill -0 "$pins_pid" 2>/dev/null || break; sleep 1; done
if kill -0 "$pins_pid" 2>/dev/null; then
    status="still running a minute after Quit"
else
    wait "$pins_pid" || status=$?
    pins_pid=
fi

echo "the table as copied (first lines):"; head -5 "$work/table.txt" | sed 's/^/  /'
failed=0
[ "$(head -1 "$work/table.txt")" = "$(printf 'pin\tport\tdirection\tlevel\tchanges')" ] ||
    { echo "Copy did not give the table's header line"; failed=1; }
grep -q "$(printf '^[0-9]*\tPA(1)\t[a-z]*\t1\t')" "$work/table.txt" || { echo "PA(1) is not at 1"; failed=1; }
clk_changes=$(awk -F'\t' '$2 == "CLK" { print $5 }' "$work/table.txt")
[ "${clk_changes:-0}" -gt 0 ] || { echo "the clock's pin did not change"; failed=1; }
[ "$status" = 0 ] || { echo "the pin view ended with status $status"; failed=1; }
[ "$failed" -eq 0 ] || { cat "$work/pins.out"; exit 1; }
echo "The pin view ran under Wine: screenshot $screenshot"
