#!/usr/bin/env bash
# soak_pair.sh PROGRAM FIXED_SEED ARGS...: one session with the fixed seed,
# then one with a fresh seed, each in a process of its own. The program
# prints its seed first, so a failure can be replayed with --seed.
set -u
program=$1 fixed=$2
shift 2
"$program" --seed "$fixed" "$@" || exit 1
"$program" --seed fresh "$@" || exit 1
