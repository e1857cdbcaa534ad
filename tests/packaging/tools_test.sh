#!/usr/bin/env bash
# tools_test.sh PACKAGES VERSION: unpacks zeqjtag-tools and libzeqjtag1 into a
# temporary folder and runs zeqjtag from there, with no library path set and
# another folder as its working directory: its RUNPATH finds the unpacked
# library, and it names the default board's parts from the unpacked database.
set -euo pipefail
. "$(dirname "$0")/packages.sh"
version=$2
tools_deb=$(zeq_package zeqjtag-tools) || exit $?
library_deb=$(zeq_package libzeqjtag1) || exit $?

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$tools_deb" "$root/tree"
dpkg-deb -x "$library_deb" "$root/tree"
zeqjtag="$root/tree/usr/bin/zeqjtag"
mkdir "$root/elsewhere"
run() { (cd "$root/elsewhere" && env -u LD_LIBRARY_PATH -u ZEQJTAG_SIM_CONFIG XDG_CONFIG_HOME="$root/xdg" "$zeqjtag" "$@"); }

[ "$(run version)" = "zeqjtag $version"$'\n'"library $version" ] || fail "wrong version: $(run version)"
chain=$(run -a "ZW4402D B" --init openocd chain)
echo "$chain"
grep -q "EP4CE22 (Cyclone IV E)" <<<"$chain" || fail "the shipped parts database was not found"
grep -q "8 (derived)" <<<"$chain" || fail "the BYPASS-only device's length was not derived"
for page in man1/zeqjtag.1 man5/zeqjtag-config.5 man5/zeqjtag-parts.5; do
    [ -f "$root/tree/usr/share/man/$page.gz" ] || fail "no man page $page"
done
[ -f "$root/tree/usr/share/bash-completion/completions/zeqjtag" ] || fail "no bash completion"
[ -f "$root/tree/usr/share/zeqjtag/jep106.tsv" ] || fail "no JEP106 list"
echo "zeqjtag $version runs unpacked, with its database, man pages and completion"
