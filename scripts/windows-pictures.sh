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

source scripts/wine-session.sh
need_tools windows-pictures x86_64-w64-mingw32-g++-posix wineserver wineboot Xvfb
find_wine windows-pictures
use_build_prefix "$build_dir"
trap stop_wine_session EXIT

echo "== Windows build with the system's windows ($build_dir)"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUILLSTREAM_REAL_WINDOWS=ON \
    -DQUILLSTREAM_WINEPREFIX="$WINEPREFIX" --no-warn-unused-cli >/dev/null
cmake --build "$build_dir" --target quillstream QuillstreamReader

echo "== The artist's session under Wine"
start_display windows-pictures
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
