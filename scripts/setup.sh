#!/usr/bin/env bash
# Set-up of a fresh Debian machine: installs the Debian packages that are missing (all of them
# before anything is built), builds, then either shows and plays the bundled example
# (`example`) or runs the whole test suite (`test`), on Linux and then, cross-built, on Windows
# under Wine (scripts/windows-tests.sh).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
mode="${1:-example}"
# The compiler cache keys sources by their path below the checkout, so another clone of the
# tree (CI's) finds what this one compiled.
export CCACHE_BASEDIR="$here"
# Objects with debug information (the sanitizer and fuzzing builds) are found from another
# clone too; their debug information then names the folder they were first compiled in.
export CCACHE_NOHASHDIR=1

# binutils-mingw-w64-x86-64: its windres compiles the dialogs' resource script on Linux too.
packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libfmt-dev libcli11-dev nlohmann-json3-dev pybind11-dev python3-dev python3-numpy
          binutils-mingw-w64-x86-64 ccache fuse3 libfuse3-dev)
# The tests that check our files against another application (the test command only): the
# Blender add-on, and shots written by Blender's own exporters; and strace, which shows the
# order of the system calls that put an output on the disk.
check_packages=(blender strace)
# The fuzzers need clang and its libFuzzer runtime.
fuzz_packages=(clang libclang-rt-14-dev)
# The Windows build of `test`: the mingw-w64 cross compiler, Wine, GoogleTest's sources, and
# the virtual X display its interface tests draw their windows on.
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 googletest xvfb)

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
    fi
}

build() {  # build DIR [cmake options...]
    local dir="$1"
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir"
}

case "$mode" in
example)
    install_missing "${packages[@]}"
    build build -DCMAKE_BUILD_TYPE=Release -DQUILLSTREAM_BUILD_TESTS=OFF
    ./build/tools/quillstream/quillstream info examples/wave.hmf
    ./build/tools/quillstream/quillstream play examples/wave.hmf
    echo "The program is ./build/tools/quillstream/quillstream; next try: ./build/tools/quillstream/quillstream check examples/wave.hmf (or: quillstream help)"
    ;;
test)
    # Every package any stage needs, before anything is built: a missing one shows at once.
    install_missing "${packages[@]}" "${check_packages[@]}" "${fuzz_packages[@]}" \
        "${windows_packages[@]}"
    build build -DCMAKE_BUILD_TYPE=Release -DQUILLSTREAM_BUILD_TESTS=ON -DQUILLSTREAM_BUILD_BENCHMARKS=ON
    ctest --test-dir build --output-on-failure
    # The sanitizer configuration: address + undefined behaviour, leaks checked at exit.
    build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUILLSTREAM_SANITIZE=ON -DQUILLSTREAM_BUILD_TESTS=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-sanitize --output-on-failure
    # About a minute of fuzzing in all.
    bash scripts/fuzz.sh 12  # six targets
    bash scripts/windows-tests.sh
    ;;
*)
    echo "usage: $0 [example|test]" >&2
    exit 2
    ;;
esac
