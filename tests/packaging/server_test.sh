#!/usr/bin/env bash
# server_test.sh PACKAGES VERSION: the server unpacked from its package runs,
# says its version, and has its man page.
set -euo pipefail
. "$(dirname "$0")/packages.sh"
version=$2
server_deb=$(zeq_package zeqjtag-rbb-server) || exit $?
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$server_deb" "$root"
[ "$("$root/usr/bin/zeqjtag-rbb-server" --version)" = "zeqjtag-rbb-server $version" ] || fail "wrong --version"
[ -f "$root/usr/share/man/man1/zeqjtag-rbb-server.1.gz" ] || fail "no man page"
echo "zeqjtag-rbb-server $version, with its man page"
