#!/usr/bin/env bash
# run_soak.sh SECONDS [SEED] [BUILD_DIR]
# Soaks the console for SECONDS against each of: the real libzeqjtag with ten
# configured adapters (one of them remote_bitbang to a server the driver
# kills and restarts), the real libzeqjtag with one adapter, and the hostile
# test library, one after the other, each in its own process. SEED (default:
# a fresh one, printed) replays a run; BUILD_DIR defaults to build/ (use
# build/sanitize for AddressSanitizer and UndefinedBehaviorSanitizer).
# Stops at the first fault; the failure line names seed and action index.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:?usage: run_soak.sh SECONDS [SEED] [BUILD_DIR]}
seed=${2:-fresh}
build=$(cd "${3:-$root/build}" && pwd)
program=$build/bin/soak_console
[ -x "$program" ] || { echo "no $program: build the soak_console target first"; exit 1; }

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
configs=$here/configs

LD_LIBRARY_PATH=$build/bin "$program" --library real --config "$configs/ten_adapters.json" \
    --remote-target "$configs/remote_target.json" --seed "$seed" --seconds "$seconds"
LD_LIBRARY_PATH=$build/bin "$program" --library real --config "$configs/one_adapter.json" \
    --seed "$seed" --seconds "$seconds"
LD_LIBRARY_PATH=$build/testlibs/hostile "$program" --library hostile --seed "$seed" --seconds "$seconds"
