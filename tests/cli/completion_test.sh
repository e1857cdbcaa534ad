#!/usr/bin/env bash
# zeqjtag's bash completion as bash-completion calls it: the words of a
# command line, the cursor in the last; COMPREPLY is what bash would offer.
# Usage: completion_test.sh COMPLETION_FILE FOLDER_OF_ZEQJTAG
set -uo pipefail
completion=$1
PATH=$2:$PATH
. /usr/share/bash-completion/bash_completion || { echo "bash-completion is not installed"; exit 1; }
. "$completion"

failures=0
# offers WORDS EXPECTED...: completing the words of a command line as bash
# splits them, separated by '|' here (the last one is being typed), offers
# exactly EXPECTED, in any order.
offers() {
    local line=$1
    shift
    IFS='|' read -ra COMP_WORDS <<<"$line"
    [[ $line == *"|" ]] && COMP_WORDS+=("")
    COMP_LINE=${line//|/ }
    COMP_POINT=${#COMP_LINE}
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _zeqjtag zeqjtag "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got want
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
    want=$(printf '%s\n' "$@" | sort)
    if [ "$got" != "$want" ]; then
        echo "FAIL: '$line' offers:"
        printf '  [%s]\n' "${COMPREPLY[@]}"
        echo "  expected:"
        printf '  [%s]\n' "$@"
        failures=$((failures + 1))
    fi
}

offers 'zeqjtag|-a|' 'ZW4402D\ A' 'ZW4402D\ B'
offers 'zeqjtag|-a|ZW4402D\ B' 'ZW4402D\ B'
offers 'zeqjtag|--adapter|"ZW4402D A' '"ZW4402D A"'
offers 'zeqjtag|--adapter|Z' 'ZW4402D\ A' 'ZW4402D\ B'
offers 'zeqjtag|--format=' text json console
offers 'zeqjtag|--format=js' json
offers 'zeqjtag|--init=o' openocd
offers 'zeqjtag|dr|0x0:8|--end=pause' pause-dr pause-ir
offers 'zeqjtag|loopback|o' on off
offers 'zeqjtag|bsc' bscan
offers 'zeqjtag|bscan|' sample extest release watch test
offers 'zeqjtag|bscan|watch|--device|1|--v' --vcd --version
offers 'zeqjtag|bscan|sample|--b' --bsdl --bsdl-dir

[ "$failures" -eq 0 ] && echo "the completion offers what was typed for"
exit $((failures > 0))
