#!/usr/bin/env bash
# OpenOCD, as a remote_bitbang client, examines a chain that
# zeqjtag-rbb-server serves, and must find exactly the devices expected.
#
#   OpenOcdScan.sh SERVER CONFIG|- ADAPTER MODE TAP...
#
# CONFIG "-" serves the library's own adapters. Each TAP is IRLEN:IDCODE or
# IRLEN:none, TDO end first as OpenOCD declares them. MODE "match": OpenOCD
# must report every IDCODE in order and no fault; MODE "mismatch": the TAPs
# given are deliberately wrong and OpenOCD must say so.
set -u
server=$1 config=$2 adapter=$3 mode=$4
shift 4

if ! command -v openocd >/dev/null 2>&1; then
    echo "openocd is not installed (./test installs it)"
    exit 77
fi

work=$(mktemp -d)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

args=(--adapter "$adapter" --port 0)
[ "$config" != "-" ] && args+=(--config "$config")
timeout 60 "$server" "${args[@]}" >"$work/server.out" 2>&1 &
server_pid=$!
port=
for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.out")
    [ -n "$port" ] && break
    sleep 0.1
done
if [ -z "$port" ]; then
    echo "the server did not start:"
    cat "$work/server.out"
    exit 1
fi

commands=(-c "adapter driver remote_bitbang" -c "remote_bitbang host 127.0.0.1"
          -c "remote_bitbang port $port" -c "transport select jtag")
n=0
for tap in "$@"; do
    irlen=${tap%%:*} id=${tap#*:}
    declare="jtag newtap dut$n tap -irlen $irlen"
    [ "$id" != none ] && declare+=" -expected-id $id"
    commands+=(-c "$declare")
    n=$((n + 1))
done
commands+=(-c init -c scan_chain -c shutdown)

timeout 30 openocd "${commands[@]}" >"$work/openocd.out" 2>&1
status=$?
cat "$work/openocd.out"
echo "--- server:"
cat "$work/server.out"
echo "---"

faults=$(grep -E "UNEXPECTED|IR capture error|mismatch|Trying to use configured scan chain anyway|Error:" \
    "$work/openocd.out")

if [ "$mode" = mismatch ]; then
    if [ -n "$faults" ]; then
        echo "PASS: OpenOCD noticed the wrong expectations"
        exit 0
    fi
    echo "FAIL: OpenOCD accepted a chain it should not have"
    exit 1
fi

fail=0
[ "$status" -ne 0 ] && { echo "FAIL: openocd exited with $status"; fail=1; }
[ -n "$faults" ] && { echo "FAIL: OpenOCD reported faults:"; echo "$faults"; fail=1; }
# Every TAP in the table with its IR length; the IDCODE found where one is
# expected, in the order declared.
n=0
found=$(grep -o "tap/device found: 0x[0-9a-f]*" "$work/openocd.out" | sed 's/.*found: //')
expected_ids=
for tap in "$@"; do
    irlen=${tap%%:*} id=${tap#*:}
    id=$(echo "$id" | tr 'A-F' 'a-f')
    if ! grep -Eq "^ *$n dut$n\.tap +Y +[0-9a-fx]+ +[0-9a-fx]+ +$irlen " "$work/openocd.out"; then
        echo "FAIL: no scan_chain row for dut$n.tap with IR length $irlen"
        fail=1
    fi
    [ "$id" != none ] && expected_ids+="$id"$'\n'
    n=$((n + 1))
done
if [ "$found"$'\n' != "$expected_ids" ]; then
    echo "FAIL: IDCODEs found:"; echo "$found"; echo "expected:"; printf "%s" "$expected_ids"
    fail=1
fi
[ "$fail" -eq 0 ] && echo "PASS: OpenOCD found the chain as configured"
exit "$fail"
