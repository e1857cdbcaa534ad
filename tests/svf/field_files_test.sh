#!/usr/bin/env bash
# SVF files written by vendor and open tools, kept byte for byte in
# data/field/ (sources and licences in its README.md): each passes
# `zeqjtag svf --check`, then plays against the simulated chain of its
# NAME.json, configured as the device the file expects. A file that reads
# back what only a real device gives (the fuses it programmed) stops at its
# first such check: that line is asserted, so an earlier stop is a player
# fault, and a later one means a check was skipped.
# Usage: field_files_test.sh BUILD_DIR
set -uo pipefail
zeqjtag=$1/bin/zeqjtag
cd "$(dirname "$0")/data/field" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# NAME STATEMENTS EXIT FIRST_MISMATCH_LINE (- when the file plays clean)
while read -r name statements status line; do
    file=$name.svf
    out=$("$zeqjtag" svf --check "$file" 2>&1)
    [ "$out" = "$file: $statements statements, nothing wrong" ] || fail "$file --check: $out"

    ZEQJTAG_SIM_CONFIG=$name.json "$zeqjtag" -a FIELD svf --quiet "$file" >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq "$status" ] || fail "$file played: exit $got, not $status: $(head -3 "$work/err")"
    if [ "$line" = - ]; then
        [ ! -s "$work/err" ] || fail "$file played with: $(head -3 "$work/err")"
        grep -q "^$file: $statements statements, " "$work/out" || fail "$file: $(cat "$work/out")"
    else
        first=$(head -1 "$work/err")
        [[ $first == "$file:$line: TDO mismatch in "* ]] || fail "$file: first mismatch '$first', not at line $line"
    fi
done <<'EOF'
xc2c256_erase_impact 67 0 -
xc2c256_program_impact 1825 1 491
atf1502as_erase_atmisp 1536 0 -
atf1502as_program_fuseconv 2776 1 1940
EOF

# The ATMISP file is CRLF throughout; a checkout that rewrote its line ends
# (see .gitattributes) would no longer test them.
[ "$(grep -c $'\r$' atf1502as_erase_atmisp.svf)" -eq "$(wc -l <atf1502as_erase_atmisp.svf)" ] ||
    fail "atf1502as_erase_atmisp.svf lost its CR LF line ends"

[ "$failures" -eq 0 ] && echo "every field file checks and plays as its device expects"
exit $((failures > 0))
