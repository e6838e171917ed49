#!/usr/bin/env bash
# The playback benchmarks of the Windows build: cross-builds qs_play_bench and the plug-in
# module with mingw-w64 into build-win and runs the program under Wine, where its baselines
# read with ReadFile. Arguments go to the program (`--rounds N`, case names); the caches are
# written on first use into the build's bench-data unless `--data DIR` names another folder
# (the Linux build's, to share its files).
#
#   bash scripts/windows-bench.sh [--rounds N] [--data DIR] [CASE...]
#
# Needs the Debian packages g++-mingw-w64-x86-64-posix and wine64 (scripts/setup.sh installs
# them). Environment, optional:
#   QUILLSTREAM_WINDOWS_BUILD_DIR   build folder (build-win)
#   QUILLSTREAM_WINDOWS_BENCH_TIMEOUT  seconds the run may take (3600)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

build_dir="$(realpath -m "${QUILLSTREAM_WINDOWS_BUILD_DIR:-build-win}")"
run_timeout="${QUILLSTREAM_WINDOWS_BENCH_TIMEOUT:-3600}"

for tool in x86_64-w64-mingw32-g++-posix wineserver; do
    command -v "$tool" >/dev/null || { echo "windows-bench: $tool not found" >&2; exit 1; }
done
wine="$(command -v wine64 || command -v wine || true)"
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -n "$wine" ] || { echo "windows-bench: wine not found" >&2; exit 1; }

export WINEPREFIX="$build_dir/wineprefix"
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
trap 'timeout 60 wineserver -k >/dev/null 2>&1 || true' EXIT

echo "== Windows build ($build_dir)"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUILLSTREAM_WINEPREFIX="$WINEPREFIX" --no-warn-unused-cli >/dev/null
cmake --build "$build_dir" --target qs_play_bench QuillstreamReader

echo "== qs_play_bench under Wine"
mkdir -p "$WINEPREFIX"
# Paths from the Linux side reach the program through Wine's Z: drive, which maps /.
timeout "$run_timeout" "$wine" "$build_dir/bin/qs_play_bench.exe" \
    --data "$build_dir/bench-data" "$@"
