#!/usr/bin/env bash
# zeqjtag.exe as a Windows user runs it, under Wine (the cross build's
# emulator), against the simulated ZEQJTAG.DLL beside it: by exit status and
# output, one case a ctest entry.
# Usage: windows_program_test.sh CASE ZEQJTAG_EXE EMULATOR
set -uo pipefail
case=$1
exe=$2
emulator=$3
# The library's own adapters, whatever the caller's environment says.
export ZEQJTAG_SIM_CONFIG=

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Wine's drive Z: is the Unix root.
windows() { printf 'Z:%s' "${1//\//\\}"; }

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# zeq ARGS...: runs the program; $out, $err and $status hold what it did.
zeq() {
    "$emulator" "$exe" "$@" >"$work/out" 2>"$work/err" </dev/null
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}
# zeq_appdata FOLDER ARGS...: the same with %APPDATA% set to FOLDER. Wine
# sets the profile's folders over the Unix environment, so cmd sets it.
zeq_appdata() {
    local folder=$1
    shift
    "$emulator" cmd /c set "APPDATA=$(windows "$folder")&&" "$(windows "$(realpath "$exe")")" "$@" \
        >"$work/out" 2>"$work/err" </dev/null
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}
# expect STATUS: the last run exited so.
expect() {
    [ "$status" = "$1" ] || fail "exit status $status, not $1; stderr: $err"
}
has() {
    grep -qxF -- "$2" <<<"$1" || { fail "no line '$2' in:"; printf '  %s\n' "$1"; }
}

board=(-a "ZW4402D B" --init openocd)
case $case in
list)
    # Binary standard output: "\n" as on Linux, with no "\r".
    zeq list
    expect 0
    [ "$out" = $'index  name       location\n0      ZW4402D A  273\n1      ZW4402D B  274' ] ||
        fail "list printed: $(od -c "$work/out")"
    zeq --json list
    expect 0
    has "$out" '{"schema":1,"command":"list","adapters":[{"index":0,"name":"ZW4402D A","location":273},{"index":1,"name":"ZW4402D B","location":274}]}'
    ;;
chain)
    # The four devices, named from the shipped parts.json in share\zeqjtag.
    zeq "${board[@]}" chain
    expect 0
    has "$(sed -n 1p <<<"$out")" "ZW4402D B (location 274): 4 devices, numbered from the TDO end"
    for part in "0x020F30DD  Altera.*EP4CE22" "BYPASS .* 8 (derived)" "0x0362D093  Xilinx.*XC7A35T" \
                "0x4BA00477  ARM Ltd.*ADIv5 JTAG-DP"; do
        grep -q "$part" <<<"$out" || fail "no device '$part' in: $out"
    done
    zeq "${board[@]}" chain --emit openocd
    expect 0
    has "$out" "jtag newtap chip3 tap -irlen 6 -expected-id 0x0362d093"
    # Without TRST released the chain is not there.
    zeq -a "ZW4402D B" chain
    expect 1
    ;;
run)
    # A script from standard input with Windows line endings and a Ctrl-Z
    # byte (text mode would end the input there), then from a file whose
    # name the ANSI code page cannot spell.
    script=$'# the Artix-7\'s IDCODE by hand\r\nir --device 3 0x09:6\r\n# \x1a\r\ndr --device 3 0x0:32 --read\r\n'
    "$emulator" "$exe" "${board[@]}" run - <<<"$script" >"$work/out" 2>"$work/err"
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    expect 0
    [ "$out" = $'ir: 6 bits written\n00000011 01100010 11010000 10010011 (0x0362D093)' ] ||
        fail "run - printed: $(od -c "$work/out")"
    mkdir "$work/スクリプト"
    printf '%s' "$script" >"$work/スクリプト/ΩΩ.zj"
    zeq "${board[@]}" run "$work/スクリプト/ΩΩ.zj"
    expect 0
    has "$out" "00000011 01100010 11010000 10010011 (0x0362D093)"
    # A line that does not parse stops the script before anything runs.
    printf 'reset\r\nir --bogus\r\n' >"$work/bad.zj"
    zeq "${board[@]}" run "$work/bad.zj"
    expect 2
    [ -z "$out" ] || fail "a bad script printed: $out"
    ;;
usage)
    # Usage errors exit 2; so does a parts file that is no regular file,
    # refused without reading: a folder, a device (NUL here; a COM port would
    # wait for its data).
    zeq --bogus
    expect 2
    has "$err" "zeqjtag: unknown option --bogus"
    mkdir "$work/folder"
    for parts in "$(windows "$work/folder")" NUL; do
        zeq "${board[@]}" --parts "$parts" chain
        expect 2
        has "$err" "zeqjtag: $parts: not a regular file"
    done
    zeq "${board[@]}" --parts "$work/missing.json" chain
    expect 2
    has "$err" "zeqjtag: $work/missing.json: No such file or directory"
    ;;
appdata)
    # The user's database at %APPDATA%\zeqjtag\parts.json, searched before the
    # shipped one, in a folder named beyond the ANSI code page.
    appdata=$work/Ünïcødé-設定
    mkdir -p "$appdata/zeqjtag"
    cat >"$appdata/zeqjtag/parts.json" <<'JSON'
{"schema": 1, "parts": [{"idcode": "0x0362D093", "mask": "0x0FFFFFFF", "vendor": "DATARAM",
 "part": "bench widget", "irlen": 6, "idcode_opcode": "0x09", "ir_capture": "0x01"}]}
JSON
    zeq_appdata "$appdata" "${board[@]}" chain
    expect 0
    grep -q "0x0362D093  .*bench widget" <<<"$out" || fail "the user's part is not named: $out"
    grep -q "EP4CE22" <<<"$out" || fail "the shipped parts are not named: $out"
    # Broken, it stops the chain's commands, and the message names it.
    printf '{' >"$appdata/zeqjtag/parts.json"
    zeq_appdata "$appdata" "${board[@]}" chain
    expect 2
    grep -qF "zeqjtag: $(windows "$appdata")\\zeqjtag\\parts.json: line 1" <<<"$err" ||
        fail "the message does not name the user's file: $err"
    # Absent, it is not missed.
    rm "$appdata/zeqjtag/parts.json"
    zeq_appdata "$appdata" "${board[@]}" chain
    expect 0
    # The user's BSDL files at %APPDATA%\zeqjtag\bsdl name the Artix-7,
    # shown by the file's name alone.
    mkdir "$appdata/zeqjtag/bsdl"
    cp "$here/windows/artix_bench.bsd" "$appdata/zeqjtag/bsdl/"
    zeq_appdata "$appdata" "${board[@]}" chain
    expect 0
    grep -q "0x0362D093  .*ARTIX_BENCH (artix_bench.bsd) *6 (bsdl)" <<<"$out" || fail "the user's BSDL file: $out"
    # The same from --bsdl-dir, named in the Unix and the Windows way.
    for dir in "$appdata/zeqjtag/bsdl" "$(windows "$appdata/zeqjtag/bsdl")"; do
        zeq "${board[@]}" --bsdl-dir "$dir" chain
        expect 0
        grep -q "ARTIX_BENCH (artix_bench.bsd) *6 (bsdl)" <<<"$out" || fail "--bsdl-dir $dir: $out"
    done
    ;;
svf)
    # Board B's four IDCODEs after Test-Logic-Reset (97 bits: device 2 is in
    # BYPASS), played from a file whose folder the ANSI code page cannot spell
    # and from standard input, which goes through a temporary file.
    mkdir "$work/ベクタ"
    svf="$work/ベクタ/ids.svf"
    printf 'STATE RESET;\r\nSDR 97 TDI(0) TDO(974008EE06C5A126020F30DD);\r\n' >"$svf"
    zeq "${board[@]}" svf "$svf"
    expect 0
    grep -qF "$svf: 2 statements, 1 scan, 97 bits, 1 check, " <<<"$out" || fail "svf printed: $out"
    "$emulator" "$exe" "${board[@]}" svf - <"$svf" >"$work/out" 2>"$work/err"
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    expect 0
    grep -q "^-: 2 statements, 1 scan, 97 bits, 1 check, " <<<"$out" || fail "svf - printed: $out"
    # One bit wrong: the mismatch at its line, exit status 1.
    sed -i 's/020F30DD/020F30DC/' "$svf"
    zeq "${board[@]}" svf "$svf"
    expect 1
    has "$err" "$svf:2: TDO mismatch in SDR (97 bits)"
    # Played twice, so only a regular file will do.
    zeq "${board[@]}" svf NUL
    expect 2
    has "$err" "zeqjtag: NUL: not a regular file"
    ;;
bscan)
    # The simulated board of tests/support/boards, its files beside the
    # configuration (named relative to it) and the netlist.
    mkdir "$work/bsdl"
    cp "$here/../bsdl/data/BSDLLCMXO2-256HCQFN32.BSM" "$here/../bsdl/data/XA3S400_FG456.bsdl" \
        "$here/../support/boards/pins6.bsd" "$work/bsdl/"
    sed -E 's#"bsdl": "(\.\./\.\./bsdl/data/)?#"bsdl": "bsdl/#' "$here/../support/boards/three.json" >"$work/board.json"
    printf '%s\r\n' '{"devices": {"u1": {"device": 3, "bsdl": "bsdl/BSDLLCMXO2-256HCQFN32.BSM"},' \
        '"u2": {"device": 2, "bsdl": "bsdl/XA3S400_FG456.bsdl", "package": "FG456"},' \
        '"u3": {"device": 1, "bsdl": "bsdl/pins6.bsd"}},' \
        '"nets": [{"name": "SDA", "pins": ["u1.PL5C", "u2.IO_B20", "u3.IO_Z"]},' \
        '{"name": "LED", "pins": ["u1.PT9A", "u3.OUT0"]}]}' >"$work/netlist.json"
    export ZEQJTAG_SIM_CONFIG
    ZEQJTAG_SIM_CONFIG=$(windows "$work/board.json")
    zeq --bsdl-dir "$(windows "$work/bsdl")" bscan sample --device 1
    expect 0
    has "$out" "IN0    in     pin 5   1"
    zeq bscan test "$(windows "$work/netlist.json")"
    expect 0
    grep -q "^no faults: 2 nets, 6 patterns, 10 scans, " <<<"$out" || fail "bscan test printed: $out"
    ;;
folder)
    # Unpacked anywhere, as from the zip: ZEQJTAG.DLL and share\zeqjtag found
    # beside the program in a folder named beyond the ANSI code page.
    folder="$work/ベンチ tools"
    mkdir "$folder"
    cp -r "$(dirname "$exe")/zeqjtag.exe" "$(dirname "$exe")/ZEQJTAG.DLL" "$(dirname "$exe")/share" "$folder"
    exe=$folder/zeqjtag.exe
    zeq "${board[@]}" chain
    expect 0
    grep -q "0x0362D093  Xilinx.*XC7A35T" <<<"$out" || fail "the shipped parts are not named: $out"
    # Without the shipped data the chain is still listed, its parts unnamed.
    rm -r "$folder/share"
    zeq "${board[@]}" chain
    expect 0
    has "$(sed -n 1p <<<"$out")" "ZW4402D B (location 274): 4 devices, numbered from the TDO end"
    ! grep -q "XC7A35T" <<<"$out" || fail "parts named without the shipped data: $out"
    # Without the library: the message, exit status 1, and no other
    # ZEQJTAG.DLL sought on the search path (the current folder is the build's).
    rm "$folder/ZEQJTAG.DLL"
    (cd "$(dirname "$2")" && "$emulator" "$exe" list >"$work/out" 2>"$work/err" </dev/null)
    status=$?
    err=$(cat "$work/err")
    expect 1
    has "$err" "zeqjtag: the library is not loaded: it is missing or lacks some of the 26 entry points"
    ;;
*)
    echo "no case $case"
    exit 1
    ;;
esac
[ "$failures" = 0 ] || exit 1
echo "PASS: $case"
