#!/usr/bin/env bash
# The same chain, served by zeqjtag-rbb-server over remote_bitbang, examined
# by `zeqjtag chain` and by `openocd -c init -c scan_chain -c shutdown`, whole
# processes timed in turn, side by side:
#   bench/cli/chain_vs_openocd.sh [BUILD_DIR] [RUNS] [ADAPTER]
# BUILD_DIR holds bin/zeqjtag and bin/zeqjtag-rbb-server (default build);
# RUNS per program (default 20); ADAPTER the library's own adapter served
# (default "ZW4402D B"). Prints each program's median, fastest and slowest
# wall time, and the ratio of the medians; then both programs' last output.
set -euo pipefail
build=${1:-build}
runs=${2:-20}
adapter=${3:-ZW4402D B}
command -v openocd >/dev/null || { echo "openocd is not installed"; exit 77; }

work=$(mktemp -d)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/zeqjtag-rbb-server" --adapter "$adapter" --port 0 >"$work/server.out" 2>&1 &
server_pid=$!
port=
for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.out")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { cat "$work/server.out"; exit 1; }

# The library's remote adapter to that port; TRST is not wired, as for OpenOCD.
echo "{\"adapters\": [{\"name\": \"R\", \"location\": 1, \"remote_bitbang\": \"127.0.0.1:$port\"}]}" >"$work/remote.json"
zeqjtag=(env ZEQJTAG_SIM_CONFIG="$work/remote.json" "$build/bin/zeqjtag" chain)
openocd=(openocd -c "adapter driver remote_bitbang" -c "remote_bitbang host 127.0.0.1"
         -c "remote_bitbang port $port" -c "transport select jtag" -c init -c scan_chain -c shutdown)

# Milliseconds of one whole run; its output kept in $work/NAME.out.
time_run() {
    local name=$1
    shift
    local start end
    start=$(date +%s%N)
    "$@" >"$work/$name.out" 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

: >"$work/zeqjtag.times"
: >"$work/openocd.times"
for _ in $(seq "$runs"); do
    time_run zeqjtag "${zeqjtag[@]}" >>"$work/zeqjtag.times"
    time_run openocd "${openocd[@]}" >>"$work/openocd.times"
done

summary() { # microseconds, one a line -> "median min max" in milliseconds
    sort -n "$1" | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
        printf "%.1f %.1f %.1f", m / 1000, v[1] / 1000, v[NR] / 1000 }'
}
read -r zmed zmin zmax <<<"$(summary "$work/zeqjtag.times")"
read -r omed omin omax <<<"$(summary "$work/openocd.times")"
printf '%-40s %10s %10s %10s\n' "whole process, $runs runs each, ms" median fastest slowest
printf '%-40s %10s %10s %10s\n' "zeqjtag chain" "$zmed" "$zmin" "$zmax"
printf '%-40s %10s %10s %10s\n' "openocd init scan_chain shutdown" "$omed" "$omin" "$omax"
awk -v z="$zmed" -v o="$omed" 'BEGIN { printf "zeqjtag / openocd (medians): %.2f\n", z / o }'
echo "--- zeqjtag:"
cat "$work/zeqjtag.out"
echo "--- openocd:"
cat "$work/openocd.out"
