#!/usr/bin/env bash
# Pictures of the plug-in's real windows: builds (or reuses) the Windows build with the system's
# windows (-DQUILLSTREAM_REAL_WINDOWS=ON), runs the artist's session of the README
# (examples/dialogs.qss) under Wine on a virtual X display of its own, and leaves every dialog
# and rollout the session showed as a PNG of the window system's own pixels, named as
# `run --svg` names its SVG pictures. The Wine server and the display are stopped on every way
# out.
#
# Usage: scripts/windows-pictures.sh [DIR]   (default: <build folder>/pictures)
# Needs what scripts/windows-tests.sh needs (scripts/setup.sh test installs it). Environment,
# optional:
#   QUILLSTREAM_WINDOWS_BUILD_DIR  build folder (build-win)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

build_dir="$(realpath -m "${QUILLSTREAM_WINDOWS_BUILD_DIR:-build-win}")"
pictures="$(realpath -m "${1:-$build_dir/pictures}")"

for tool in x86_64-w64-mingw32-g++-posix wineserver wineboot Xvfb; do
    command -v "$tool" >/dev/null || { echo "windows-pictures: $tool not found" >&2; exit 1; }
done
wine="$(command -v wine64 || true)"
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "windows-pictures: wine64 not found" >&2; exit 1; }

export WINEPREFIX="$build_dir/wineprefix"
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY

xvfb_pid=""
stop_all() {
    timeout 60 wineserver -k >/dev/null 2>&1 || true
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap stop_all EXIT

# Xvfb picks a free display number and writes it once it accepts connections.
start_display() {
    local fifo number
    fifo="$(mktemp -u)"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    if ! read -r -t 30 number <"$fifo"; then
        rm -f "$fifo"
        echo "windows-pictures: Xvfb did not start" >&2
        exit 1
    fi
    rm -f "$fifo"
    export DISPLAY=":$number"
}

echo "== Windows build with the system's windows ($build_dir)"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUILLSTREAM_REAL_WINDOWS=ON \
    -DQUILLSTREAM_WINEPREFIX="$WINEPREFIX" --no-warn-unused-cli >/dev/null
cmake --build "$build_dir" --target quillstream QuillstreamReader

echo "== The artist's session under Wine"
start_display
mkdir -p "$WINEPREFIX"
timeout 600 wineboot -i </dev/null >/dev/null 2>&1 || echo "windows-pictures: wineboot failed" >&2
mkdir -p "$pictures"
rm -f "$pictures"/[0-9][0-9]-*.png  # an earlier run's; nothing else in the folder is touched
status=0
timeout 600 "$wine" "$build_dir/bin/quillstream.exe" run examples/dialogs.qss --png "$pictures" \
    </dev/null || status=$?
echo "== Pictures in $pictures:"
ls "$pictures"
[ "$status" -eq 0 ] || echo "windows-pictures: the session failed (exit $status)" >&2
exit "$status"
