#!/usr/bin/env bash
# tests/windows/wine32_qemu.sh I686_BUILD_DIR
# The 32-bit ZEQJTAG.DLL under 32-bit Wine, run from the top of the source
# tree: by the Windows stage with ZEQ_WINE32_VIA_QEMU=1, or by hand. It
# changes the machine, as root, where something is missing:
#  - where the kernel runs no 32-bit x86 code (a paravirtualised guest
#    without 32-bit code segments), qemu-user, and a binfmt_misc handler
#    that runs i386 programs with qemu-i386, registered only if none is and
#    removed again at the end, whatever the end;
#  - the i386 architecture in dpkg and Debian's wine32:i386, kept.
# The programs run in a Wine prefix of their own, build/wine32-prefix: a
# 64-bit prefix with its 32-bit half, so that Wine's services run natively
# and only the programs under test are emulated (in a 32-bit-only prefix each
# program took seven minutes). It is kept for later runs of the same Wine.
# Ends with "32-bit: N passed under 32-bit Wine (qemu-i386)".
set -euo pipefail
. scripts/common.sh
x86=${1:?i686 build folder}

# What runs: the vendor-style caller (the 26 entry points by LoadLibraryA and
# GetProcAddress through its own WINAPI pointers and pin structure), and the
# library's API and abuse tests, linked with the header and the import
# library (stdcall names) and run against the exported DLL (guard bytes
# behind every buffer), one process per ctest entry.
tests='^(windows\.winapi_caller|library\.api|library\.api\.abuse\..*)$'
targets=(winapi_caller test_library_api test_library_abuse)

part_start=$SECONDS
step_start=$SECONDS
times=()
took() { # step name: its seconds kept for the summary
    times+=("$1 $((SECONDS - step_start)) s")
    echo "32-bit: $1: $((SECONDS - step_start)) s"
    step_start=$SECONDS
}

binfmt=/proc/sys/fs/binfmt_misc
handler=$binfmt/qemu-i386
prefix=$PWD/build/wine32-prefix
registered=0
# Run at the end, and on every way out before it: the prefix's server and
# programs stopped, then the handler removed if this run registered it.
finish() {
    if [ -d "$prefix" ]; then
        WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
        # A program can outlive the server it lost (an emulated one spinning);
        # each is found by its own process id: Wine or qemu-i386, in this prefix.
        local environ pid
        for environ in /proc/[0-9]*/environ; do
            pid=${environ#/proc/}
            pid=${pid%/environ}
            case $(readlink "/proc/$pid/exe" 2>/dev/null) in
            /usr/bin/qemu-i386 | /usr/lib/wine/*) ;;
            *) continue ;;
            esac
            grep -qzxF "WINEPREFIX=$prefix" "$environ" 2>/dev/null && kill -9 "$pid" 2>/dev/null || true
        done
    fi
    if [ "$registered" = 1 ]; then
        registered=0
        [ -e "$handler" ] && zeq_as_root sh -c 'echo -1 >"$1"' sh "$handler"
        echo "32-bit: the qemu-i386 handler this run registered is removed"
    fi
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

echo "== Windows i686: the programs that run under 32-bit Wine"
# The stage builds the i686 folder without tests; the few run here are
# switched on and built alone.
configure=(-DZEQ_BUILD_TESTS=ON)
[ -f "$x86/CMakeCache.txt" ] ||
    configure+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
cmake -S . -B "$x86" --log-level=WARNING "${configure[@]}"
cmake --build "$x86" -j"$(nproc)" --target "${targets[@]}"
took build

echo "== Windows i686: 32-bit Wine, through qemu-i386 where the kernel runs no 32-bit code"
native=0
zeq_runs_32bit_x86 && native=1
if [ "$native" = 0 ]; then
    zeq_install_packages qemu-user
fi
zeq_add_architecture i386
zeq_install_packages wine32:i386
took packages
if [ "$native" = 0 ]; then
    [ -e "$binfmt/register" ] || zeq_as_root mount -t binfmt_misc binfmt_misc "$binfmt"
    if [ -e "$handler" ]; then
        echo "32-bit: $handler is registered but runs no i386 program; it is left as it is"
        exit 1
    fi
    # i386 ELF executables and shared objects (the usual magic and mask);
    # F: qemu-i386 opened now, so it runs whatever the program's root.
    registered=1
    zeq_as_root sh -c 'printf "%s" "$1" >"$2"' sh \
        ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F' \
        "$binfmt/register"
    echo "32-bit: qemu-i386 registered for i386 programs until this run ends"
    zeq_runs_32bit_x86 || { echo "32-bit: i386 programs still do not run"; exit 1; }
elif [ -e "$handler" ]; then
    echo "32-bit: i386 programs run through the qemu-i386 handler already registered, left as it is"
fi
via=native
[ -e "$handler" ] && via=qemu-i386

export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export PATH=$PWD/cmake/wine64:$PATH
unset DISPLAY WINEARCH
# qemu 7.2 looks for free guest memory a page at a time, through the upper
# half of the 32-bit space that Wine keeps for itself: a 2.25 GB space
# instead of 4 GB starts each program in some 15 s instead of 50 to 80.
export QEMU_RESERVED_VA=0x90000000

# The prefix is remade when Wine changed or a run stopped while making it.
wine_version=$(wine --version)
if [ "$(cat "$prefix/.zeqjtag-wine" 2>/dev/null)" = "$wine_version" ]; then
    echo "32-bit: Wine prefix $prefix kept from an earlier run ($wine_version)"
else
    echo "32-bit: making the Wine prefix $prefix (its 32-bit half emulated: about a minute)"
    wineserver -k 2>/dev/null || true # else its server outlives it, out of reach
    rm -rf "$prefix"
    timeout 900 wineboot --init
    timeout 120 wineserver -w || wineserver -k
    if [ ! -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ]; then
        echo "32-bit: the prefix has no 32-bit half"
        exit 1
    fi
    echo "$wine_version" >"$prefix/.zeqjtag-wine"
fi
# Wine's background services, which outlive the first program and would hold
# ctest's output pipe open, started here on /dev/null (natively: cmd.exe is
# the 64-bit one).
wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1
took prefix

echo "== Windows i686: under 32-bit Wine ($via)"
# Two threads of one 32-bit Wine process under qemu 7.2 corrupt each other
# (a plain std::mutex between two std::threads already crashes there), so the
# one test that starts threads stays with the 64-bit and Linux runs.
log=$x86/wine32-ctest.log
status=0
GTEST_FILTER='-ApiThreads.*' ctest --test-dir "$x86" -R "$tests" --no-tests=error --output-on-failure \
    --timeout 300 -j"${CTEST_PARALLEL_LEVEL:-2}" 2>&1 | tee "$log" || status=$?
took programs

finish
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
if [ -z "$summary" ]; then
    echo "32-bit: ctest gave no summary"
    exit 1
fi
total=${summary##* }
failed=$(sed -E 's/.* ([0-9]+) tests? failed .*/\1/' <<<"$summary")
steps=$(printf '%s, ' "${times[@]}")
echo "32-bit part: $((SECONDS - part_start)) s (${steps%, })"
if [ "$failed" != 0 ] || [ "$status" != 0 ]; then
    echo "32-bit: $((total - failed)) passed, $failed failed under 32-bit Wine ($via)"
    exit 1
fi
echo "32-bit: $total passed under 32-bit Wine ($via)"
