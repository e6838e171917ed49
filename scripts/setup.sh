#!/usr/bin/env bash
# Set-up of a fresh Debian machine: installs the Debian packages that are missing, builds,
# then either plays the bundled example (`example`) or runs the whole test suite (`test`).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
mode="${1:-example}"

packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libfmt-dev libcli11-dev nlohmann-json3-dev)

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
    ;;
test)
    install_missing "${packages[@]}"
    build build -DCMAKE_BUILD_TYPE=Release -DQUILLSTREAM_BUILD_TESTS=ON
    ctest --test-dir build --output-on-failure
    ;;
*)
    echo "usage: $0 [example|test]" >&2
    exit 2
    ;;
esac
