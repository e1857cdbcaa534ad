#!/usr/bin/env bash
# One generated SVF file of checked and unchecked scans, played over
# remote_bitbang against zeqjtag-rbb-server serving "ZW4402D A" (one device:
# IR 5 bits, IDCODE 0x12345679 by opcode 6) by `zeqjtag svf` and by OpenOCD's
# `svf -quiet`, whole processes timed in turn, side by side:
#   bench/svf/svf_vs_openocd.sh [BUILD_DIR] [RUNS] [SCANS] [CHECK_EVERY]
# BUILD_DIR holds bin/zeqjtag and bin/zeqjtag-rbb-server (default build);
# RUNS per program (default 5); SCANS 32-bit data scans in the file (default
# 10000), every CHECK_EVERY-th of them a checked IDCODE read (default 10: a
# programming file's mix of many writes and some checks). Every check costs
# zeqjtag a round trip, since nothing after it may reach the device before
# its result is known; OpenOCD queues its checks. Prints each program's median, fastest and slowest
# wall time, the ratio of the medians, and both programs' last lines.
set -euo pipefail
build=${1:-build}
runs=${2:-5}
scans=${3:-10000}
every=${4:-10}
command -v openocd >/dev/null || { echo "openocd is not installed"; exit 77; }

work=$(mktemp -d)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/zeqjtag-rbb-server" --adapter "ZW4402D A" --port 0 >"$work/server.out" 2>&1 &
server_pid=$!
port=
for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.out")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { cat "$work/server.out"; exit 1; }

# The IDCODE instruction once, then the scans: unchecked ones (the next
# Capture-DR overwrites what they leave) and every so often a checked read.
{
    echo "! $scans scans, every ${every}th checked"
    echo "SIR 5 TDI(06);"
    for ((i = 1; i <= scans; i++)); do
        if ((i % every == 0)); then
            echo "SDR 32 TDI(00000000) TDO(12345679) MASK(FFFFFFFF);"
        else
            echo "SDR 32 TDI(FFFFFFFF);"
        fi
    done
} >"$work/bench.svf"

# The start and end of each program alone: the instruction and nothing more.
echo "SIR 5 TDI(06);" >"$work/empty.svf"

echo "{\"adapters\": [{\"name\": \"R\", \"location\": 1, \"remote_bitbang\": \"127.0.0.1:$port\"}]}" >"$work/remote.json"
zeqjtag() { # FILE
    env ZEQJTAG_SIM_CONFIG="$work/remote.json" "$build/bin/zeqjtag" -a R svf --quiet "$1"
}
openocd_svf() { # FILE
    openocd -c "adapter driver remote_bitbang" -c "remote_bitbang host 127.0.0.1" -c "remote_bitbang port $port" \
        -c "transport select jtag" -c "jtag newtap t tap -irlen 5 -expected-id 0x12345679" -c init \
        -c "svf -quiet $1" -c shutdown
}

# Microseconds of one whole run; its output kept in $work/NAME.out; a failed
# run stops the bench.
time_run() {
    local name=$1
    shift
    local start end
    start=$(date +%s%N)
    "$@" >"$work/$name.out" 2>&1 || { echo "$name failed:" >&2; tail -5 "$work/$name.out" >&2; return 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

for name in zeqjtag openocd zeqjtag-empty openocd-empty; do : >"$work/$name.times"; done
for _ in $(seq "$runs"); do
    time_run zeqjtag zeqjtag "$work/bench.svf" >>"$work/zeqjtag.times"
    time_run openocd openocd_svf "$work/bench.svf" >>"$work/openocd.times"
    time_run zeqjtag-empty zeqjtag "$work/empty.svf" >>"$work/zeqjtag-empty.times"
    time_run openocd-empty openocd_svf "$work/empty.svf" >>"$work/openocd-empty.times"
done

summary() { # microseconds, one a line -> "median min max" in milliseconds
    sort -n "$1" | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
        printf "%.1f %.1f %.1f", m / 1000, v[1] / 1000, v[NR] / 1000 }'
}
read -r zmed zmin zmax <<<"$(summary "$work/zeqjtag.times")"
read -r omed omin omax <<<"$(summary "$work/openocd.times")"
read -r zemed zemin zemax <<<"$(summary "$work/zeqjtag-empty.times")"
read -r oemed oemin oemax <<<"$(summary "$work/openocd-empty.times")"
printf '%-44s %10s %10s %10s\n' "whole process, $runs runs each, ms" median fastest slowest
printf '%-44s %10s %10s %10s\n' "zeqjtag svf --quiet, $((scans + 1)) statements" "$zmed" "$zmin" "$zmax"
printf '%-44s %10s %10s %10s\n' "openocd svf -quiet, $((scans + 1)) statements" "$omed" "$omin" "$omax"
printf '%-44s %10s %10s %10s\n' "zeqjtag svf --quiet, 1 statement" "$zemed" "$zemin" "$zemax"
printf '%-44s %10s %10s %10s\n' "openocd svf -quiet, 1 statement" "$oemed" "$oemin" "$oemax"
awk -v z="$zmed" -v o="$omed" 'BEGIN { printf "whole processes, openocd / zeqjtag (medians): %.1f times\n", o / z }'
awk -v z="$zmed" -v o="$omed" -v ze="$zemed" -v oe="$oemed" \
    'BEGIN { printf "the file alone (less the 1-statement run), openocd / zeqjtag: %.1f times\n", (o - oe) / (z - ze) }'
echo "--- zeqjtag:"
tail -3 "$work/zeqjtag.out"
echo "--- openocd:"
tail -3 "$work/openocd.out"
