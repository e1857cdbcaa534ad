#!/usr/bin/env bash
# program_test.sh ZEQJTAG_PINS: the program's command line as its user types
# it, by exit status and output; answered without a display or the library.
set -euo pipefail
program=$1
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version)
[[ $out =~ ^zeqjtag-pins\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "--version said: $out"; exit 1; }
help=$("$program" --help)
grep -q '^usage: zeqjtag-pins \[-a NAME | -l LOCATION\]' <<<"$help" || { echo "--help: no usage"; exit 1; }
check_refusal() {
    local expected=$1; shift
    local status=0 err
    err=$("$program" "$@" 2>&1 >/dev/null) || status=$?
    [ "$status" -eq 2 ] || { echo "$*: exit $status, not 2"; exit 1; }
    [[ $err == "zeqjtag-pins: $expected"$'\n'usage:* ]] || { echo "$*: said: $err"; exit 1; }
}
check_refusal "--device: needs a number from 1" --device 0
check_refusal "-platform: not an option of zeqjtag-pins" -platform offscreen
check_refusal "--bsdl and --bsdl-dir: give one" --bsdl a.bsd --bsdl-dir d
echo "zeqjtag-pins' command line answers as documented"
