#!/usr/bin/env bash
# python_test.sh PACKAGES PYTHON TESTS: unpacks libzeqjtag1, python3-zeqjtag and
# zeqjtag-tools (the SVF and BSDL library Python plays and reads through)
# into a temporary folder and runs the zeqjtag tests (TESTS, one process per
# file) against what they hold: the package from its dist-packages folder,
# its pytest plugin loaded by its pytest11 entry point, the library by its
# SONAME from the unpacked library folder, the example from the package's
# documentation. With ZEQ_REQUIRE_PACKAGES set a skipped test fails.
set -euo pipefail
. "$(dirname "$0")/packages.sh"
python=$2
tests=$3
library_deb=$(zeq_package libzeqjtag1) || exit $?
python_deb=$(zeq_package python3-zeqjtag) || exit $?
tools_deb=$(zeq_package zeqjtag-tools) || exit $?

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$library_deb" "$root"
dpkg-deb -x "$python_deb" "$root"
dpkg-deb -x "$tools_deb" "$root"
tools=$(find "$root/usr/lib" -path "*/zeqjtag/libzeqjtag-tools.so")
[ -f "$tools" ] || fail "zeqjtag-tools lacks the SVF and BSDL library for Python"
libdir=$(dirname "$(find "$root/usr/lib" -name libzeqjtag.so.1)")
site="$root/usr/lib/python3/dist-packages"
for file in __init__.py raw.py pytest_plugin.py py.typed data/jep106.tsv data/parts.json; do
    [ -f "$site/zeqjtag/$file" ] && [ ! -L "$site/zeqjtag/$file" ] || fail "python3-zeqjtag lacks zeqjtag/$file"
done

unset ZEQJTAG_LIBRARY ZEQJTAG_SIM_CONFIG ZEQ_PYTEST_PLUGIN_ARGS
export PYTHONPATH="$site" LD_LIBRARY_PATH="$libdir" PYTHONDONTWRITEBYTECODE=1 ZEQJTAG_TOOLS_LIBRARY="$tools"
export ZEQ_PYTHON_EXAMPLE="$root/usr/share/doc/python3-zeqjtag/examples/test_example.py"
[ -f "$ZEQ_PYTHON_EXAMPLE" ] || fail "python3-zeqjtag holds no example"
[ -z "${ZEQ_REQUIRE_PACKAGES:-}" ] || export ZEQ_NO_SKIPS=1

# The unpacked package and library, nothing of the build tree.
loaded=$("$python" -c 'import zeqjtag; print(zeqjtag.__file__); print(open("/proc/self/maps").read())')
grep -qx "$site/zeqjtag/__init__.py" <<<"$loaded" || fail "imported $(head -n 1 <<<"$loaded")"
grep -q " $libdir/libzeqjtag.so.1.0.0$" <<<"$loaded" || fail "the package did not load $libdir/libzeqjtag.so.1"

for test in "$tests"/test_*.py; do
    library=()
    [ "$(basename "$test")" != test_hostile.py ] || library=("ZEQJTAG_LIBRARY=$ZEQ_TESTLIBS/hostile/libzeqjtag.so.1")
    status=0
    env "${library[@]}" "$python" -m pytest -c "$tests/pytest.ini" "$test" || status=$?
    # Any exit but 0 fails, 5 (no test collected) included.
    [ "$status" -eq 0 ] || fail "$(basename "$test"): pytest exit status $status"
done
