# Shared by the packaging tests: finds the packages built into $1, or skips
# (exit 77) when they are not built yet, unless ZEQ_REQUIRE_PACKAGES is set.
zeq_packages_dir=$1
zeq_package() { # name -> path of its .deb
    local found
    found=$(find "$zeq_packages_dir" -maxdepth 1 -name "$1_*.deb" 2>/dev/null | head -n 1)
    if [ -z "$found" ]; then
        if [ -n "${ZEQ_REQUIRE_PACKAGES:-}" ]; then
            echo "FAIL: $1 is not built in $zeq_packages_dir" >&2
            exit 1
        fi
        echo "SKIP: $1 is not built in $zeq_packages_dir (scripts/build-packages.sh builds it)"
        exit 77
    fi
    echo "$found"
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
