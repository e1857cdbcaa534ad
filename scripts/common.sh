# Shared by ./run and ./test: the Debian packages the project needs, installed
# when missing, and the configure-and-build step.

ZEQ_PACKAGES=(cmake g++ make pkg-config qt6-base-dev libgl-dev nlohmann-json3-dev libgtest-dev
              libbenchmark-dev fonts-liberation2 fonts-wine openocd clang-14 libclang-rt-14-dev)
ZEQ_WINDOWS_TEST_PACKAGES=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64)

zeq_missing_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    echo "${missing[@]:-}"
}

zeq_install_packages() {
    local missing
    missing=$(zeq_missing_packages "$@")
    [ -z "$missing" ] && return 0
    local install="apt-get install -y --no-install-recommends $missing"
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: $missing"
        DEBIAN_FRONTEND=noninteractive apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $install
    elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        echo "Installing: $missing"
        sudo DEBIAN_FRONTEND=noninteractive apt-get update -qq
        sudo DEBIAN_FRONTEND=noninteractive $install
    else
        echo "These Debian packages are missing; install them as root, then run this again:"
        echo "  sudo $install"
        exit 1
    fi
}

zeq_build() { # build-dir [cmake options...]
    local dir=$1
    shift
    cmake -S . -B "$dir" --log-level=WARNING -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" -j"$(nproc)"
}
