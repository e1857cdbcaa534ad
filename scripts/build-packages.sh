#!/usr/bin/env bash
# scripts/build-packages.sh [OUT]: builds the Debian packages the Debian way
# (dpkg-buildpackage, debhelper) from a copy of the tree in OUT/src, so that
# the .deb files land in OUT (default build/package) and nothing is written
# outside the tree; then checks them with lintian (errors fail) and the
# desktop entry with desktop-file-validate.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/package}
rm -rf "$out"
mkdir -p "$out/src"

# The working tree as it is: tracked and new files, without what git ignores.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        tar --null -T - --ignore-failed-read -cf - | tar -xf - -C "$out/src"
else
    tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$out/src"
fi

# Debian's own interpreters build the packages: a python3 of another
# installation earlier in PATH (pyenv, a virtualenv) lacks pybuild's modules.
(cd "$out/src" && PATH="/usr/bin:/bin:$PATH" dpkg-buildpackage -us -uc -b -j"$(nproc)")

desktop-file-validate "$out/src/debian/zeqjtag-console/usr/share/applications/zeqjtag-console.desktop" \
    "$out/src/debian/zeqjtag-console/usr/share/applications/zeqjtag-pins.desktop"
lintian --fail-on error --info "$out"/zeqjtag_*.changes
rm -rf "$out/src"
for deb in "$out"/*.deb; do
    echo "== $(basename "$deb")"
    dpkg-deb -c "$deb" | awk '{ print $1, $6, $7, $8 }' | sed 's/ *$//'
done
