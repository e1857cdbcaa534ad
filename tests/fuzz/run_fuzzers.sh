#!/usr/bin/env bash
# Runs every fuzz target of a ZEQ_FUZZ build for a while:
#   tests/fuzz/run_fuzzers.sh BUILD_DIR [SECONDS_EACH] [TARGET...]
# Each starts from the inputs in corpus/<target> and regressions/<target>;
# what it finds on the way goes to BUILD_DIR/fuzz-corpus/<target>. An input
# that breaks a target is kept as BUILD_DIR/fuzz-artifacts/<target>-crash-*:
# once the fault is mended, copy it into regressions/<target>/ so that every
# build replays it. Exits non-zero when any target found a fault. Targets
# run side by side, one a processor.
set -uo pipefail
build=$1
seconds=${2:-20}
shift $(($# < 2 ? $# : 2))
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
# Without names, every target the build made (tests/fuzz/CMakeLists.txt lists them).
if [ ${#targets[@]} -eq 0 ]; then
    for program in "$build"/bin/fuzz_*; do
        [ -x "$program" ] && targets+=("${program##*/fuzz_}")
    done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/bin"; exit 1; }

# One target's run; its one-line outcome (or the fault's lines) on stdout.
fuzz_target() {
    local target=$1
    local corpus=$build/fuzz-corpus/$target
    local artifacts=$build/fuzz-artifacts
    local log=$build/fuzz-$target.log
    mkdir -p "$corpus" "$artifacts"
    local options=(-max_total_time="$seconds" -timeout=60 -print_final_stats=1 -artifact_prefix="$artifacts/$target-")
    [ -f "$here/$target.dict" ] && options+=(-dict="$here/$target.dict")
    # The remote_bitbang targets also show that memory stays bounded.
    case $target in rbb_*) options+=(-rss_limit_mb=512 -malloc_limit_mb=64) ;; esac
    local inputs=("$corpus") folder
    for folder in corpus regressions; do
        [ -d "$here/$folder/$target" ] && inputs+=("$here/$folder/$target")
    done
    if "$build/bin/fuzz_$target" "${options[@]}" "${inputs[@]}" >"$log" 2>&1; then
        local runs
        runs=$(sed -n 's/^stat::number_of_executed_units: //p' "$log")
        echo "fuzz_$target: ${runs:-?} inputs in $seconds s, no fault"
    else
        echo "fuzz_$target found a fault (full output in $log):"
        grep -E "invariant broken|ERROR|SUMMARY|Test unit written" "$log" || tail -30 "$log"
        return 1
    fi
}

# As many targets at once as there are processors (ZEQ_FUZZ_JOBS to set):
# each target is one process, and the time given is each one's own.
parallel=${ZEQ_FUZZ_JOBS:-$(nproc)}
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n
    done
    rm -f "$build/fuzz-$target.status"
    { fuzz_target "$target" >"$build/fuzz-$target.outcome"; echo $? >"$build/fuzz-$target.status"; } &
done
wait
failed=0
for target in "${targets[@]}"; do
    cat "$build/fuzz-$target.outcome"
    [ "$(cat "$build/fuzz-$target.status" 2>/dev/null)" = 0 ] || failed=1
done
exit $failed
