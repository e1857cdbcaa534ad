# Shared by ./run and ./test: the Debian packages the project needs, installed
# when missing, and the configure-and-build step.

# Building and running the console, the library and the server: the compiler,
# CMake, Qt (whose Gui module needs the OpenGL headers), nlohmann-json, the
# window's fonts, and libedit (found through pkg-config) for the command
# line's shell. Nothing else is looked for without tests and benchmarks.
ZEQ_PACKAGES=(cmake g++ make pkg-config qt6-base-dev libgl-dev nlohmann-json3-dev libedit-dev fonts-liberation2 fonts-wine)

# ./test only: the test and benchmark frameworks, OpenOCD, clang with
# libFuzzer, what builds and checks the Debian packages (pkg-config and cmake
# also build the packaged example; pybuild the Python package, which pytest
# tests), and for the Windows stage: the MinGW-w64 cross compilers, Ninja and
# Debian's host Qt tools for the Qt for Windows build, Wine (Debian's wine64
# has no wine launcher of its own), a virtual X display with what clicks,
# copies and photographs the window there, and NSIS with zip for the
# installer and the portable archive.
ZEQ_TEST_PACKAGES=(libgtest-dev libbenchmark-dev openocd clang-14 libclang-rt-14-dev pkg-config bash-completion
                   build-essential debhelper dpkg-dev fakeroot lintian desktop-file-utils
                   python3-all python3-pytest python3-setuptools dh-python pybuild-plugin-pyproject
                   g++-mingw-w64-x86-64 g++-mingw-w64-i686 ninja-build qt6-base-dev-tools
                   wine wine64 xvfb xauth xdotool xclip imagemagick nsis zip unzip)

zeq_missing_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    echo "${missing[@]:-}"
}

# True where commands can run as root: as root, or with password-less sudo.
zeq_can_be_root() {
    [ "$(id -u)" -eq 0 ] || { command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; }
}

# Runs a command as root (see zeq_can_be_root).
zeq_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo -n "$@"
    fi
}

zeq_install_packages() {
    local missing
    missing=$(zeq_missing_packages "$@")
    [ -z "$missing" ] && return 0
    local install="apt-get install -y --no-install-recommends $missing"
    if zeq_can_be_root; then
        echo "Installing: $missing"
        zeq_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        zeq_as_root env DEBIAN_FRONTEND=noninteractive $install
    else
        echo "These Debian packages are missing; install them as root, then run this again:"
        echo "  sudo $install"
        exit 1
    fi
}

# Packages of another architecture (wine32:i386) need it added to dpkg, once;
# the next zeq_install_packages then reads its package lists.
zeq_add_architecture() {
    local added
    added=$(dpkg --print-foreign-architectures)
    grep -qx "$1" <<<"$added" && return 0
    if ! zeq_can_be_root; then
        echo "dpkg lacks the $1 architecture; add it as root, then run this again:"
        echo "  sudo dpkg --add-architecture $1"
        exit 1
    fi
    echo "Adding the $1 architecture to dpkg"
    zeq_as_root dpkg --add-architecture "$1"
}

zeq_build() { # build-dir [cmake options...]
    local dir=$1
    shift
    cmake -S . -B "$dir" --log-level=WARNING -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" -j"$(nproc)"
}

# True where the kernel runs 32-bit x86 programs: a four-instruction i386
# program that exits with status 7 (binutils only, no 32-bit C library).
zeq_runs_32bit_x86() {
    local dir status=0
    dir=$(mktemp -d)
    printf '.globl _start\n_start:\n movl $1, %%eax\n movl $7, %%ebx\n int $0x80\n' >"$dir/exit7.s"
    if as --32 -o "$dir/exit7.o" "$dir/exit7.s" 2>/dev/null && ld -m elf_i386 -o "$dir/exit7" "$dir/exit7.o" 2>/dev/null; then
        "$dir/exit7" 2>/dev/null || status=$?
    fi
    rm -rf "$dir"
    [ "$status" -eq 7 ]
}
