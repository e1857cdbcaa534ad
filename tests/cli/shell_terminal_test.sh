#!/usr/bin/env bash
# zeqjtag shell at a terminal, as a person types into it: a pseudo-terminal
# (util-linux's script) in front of the program. It prompts, keeps the
# adapter session from line to line, and leaves the lines in its history.
# Usage: shell_terminal_test.sh ZEQJTAG
set -uo pipefail
zeqjtag=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_STATE_HOME=$home/state HOME=$home TERM=dumb
fail() { echo "FAIL: $*"; echo "--- what the terminal showed:"; cat -v <<<"$shown"; exit 1; }

# Each line is typed only once the prompt is there: typed ahead, a terminal
# would echo it before the program reads it.
shown=$({ sleep 1; printf 'loopback on\n'; sleep 0.5; printf 'dr 0x5A:8 --read\n'; sleep 0.5; printf 'exit\n'; } |
        timeout 30 script -qec "'$zeqjtag' shell" /dev/null 2>&1)
grep -q "zeqjtag> " <<<"$shown" || fail "no prompt"
grep -q "01011010 (0x5A)" <<<"$shown" || fail "loop-back did not hold from one line to the next"
history=$home/state/zeqjtag/history
[ -f "$history" ] || fail "no history file at $history"
# libedit's history file writes a blank as \040.
sed 's/\\040/ /g' "$history" | grep -qx "dr 0x5A:8 --read" || fail "the history lacks a typed line: $(cat "$history")"
echo "the shell prompts, keeps its session and its history at a terminal"
