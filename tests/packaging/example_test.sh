#!/usr/bin/env bash
# example_test.sh PACKAGES VERSION: unpacks libzeqjtag1 and libzeqjtag-dev
# into a temporary folder, builds the packaged example twice against those
# files (pkg-config, then find_package) and runs both builds against the
# simulated adapters. Also checks the version every package and development
# file carries.
set -euo pipefail
. "$(dirname "$0")/packages.sh"
version=$2
library_deb=$(zeq_package libzeqjtag1) || exit $?
dev_deb=$(zeq_package libzeqjtag-dev) || exit $?

for deb in "$zeq_packages_dir"/*.deb; do
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$(basename "$deb") is not version $version"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
usr="$root/tree/usr"
dpkg-deb -x "$library_deb" "$root/tree"
dpkg-deb -x "$dev_deb" "$root/tree"
libdir=$(dirname "$(find "$usr/lib" -name libzeqjtag.so)")
examples="$usr/share/doc/libzeqjtag-dev/examples"
[ -f "$examples/read_idcode.c" ] || fail "libzeqjtag-dev holds no example"

# The .pc names /usr; relocated here.
pkg_config="pkg-config --define-variable=prefix=$usr"
export PKG_CONFIG_PATH="$libdir/pkgconfig" PKG_CONFIG_LIBDIR="$libdir/pkgconfig"
[ "$($pkg_config --modversion zeqjtag)" = "$version" ] || fail "zeqjtag.pc is not version $version"
cp -r "$examples" "$root/with-pkg-config"
make -s -C "$root/with-pkg-config" PKG_CONFIG="$pkg_config" CFLAGS="-O2 -Wall -Wextra -Werror"

cmake -S "$examples" -B "$root/with-cmake" -DCMAKE_PREFIX_PATH="$usr" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
      -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" --log-level=WARNING >/dev/null
grep -qx "zeqjtag_DIR:PATH=$libdir/cmake/zeqjtag" "$root/with-cmake/CMakeCache.txt" ||
    fail "find_package did not take the unpacked CMake package"
cmake --build "$root/with-cmake" >/dev/null

expected=$'2 adapters\nZW4402D A (location 273): IDCODE 0x12345679'
for program in "$root/with-pkg-config/read_idcode" "$root/with-cmake/read_idcode"; do
    # No library path of the build tree: the unpacked library only.
    loaded=$(env -u ZEQJTAG_SIM_CONFIG LD_LIBRARY_PATH="$libdir" ldd "$program" | sed -n 's/.*libzeqjtag.so.1 => \([^ ]*\).*/\1/p')
    [ "$loaded" = "$libdir/libzeqjtag.so.1" ] || fail "$program links '$loaded'"
    output=$(env -u ZEQJTAG_SIM_CONFIG LD_LIBRARY_PATH="$libdir" "$program")
    [ "$output" = "$expected" ] || fail "$program printed '$output'"
    echo "$program: $output"
done
