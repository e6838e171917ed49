#!/usr/bin/env bash
# The Windows build: cross-builds the whole project with mingw-w64 into build-win and runs its
# test suite under Wine. The plug-in's dialogs and rollouts are the system's own windows there
# (QUILLSTREAM_REAL_WINDOWS), drawn by Wine's user32 and comdlg32 on a virtual display and
# played through the messages a user's input produces. Every Wine step is bounded in time and
# the Wine server is stopped on every way out, so that the step cannot hang CI.
#
# Needs the Debian packages g++-mingw-w64-x86-64-posix, wine, wine64, googletest and xvfb
# (scripts/setup.sh installs them). The tests' windows are drawn on a virtual X display of
# their own, started here and stopped on every way out. Environment, all optional:
#   QUILLSTREAM_WINDOWS_BUILD_DIR     build folder (build-win)
#   QUILLSTREAM_WINDOWS_TEST_TIMEOUT  seconds one test program may take (600)
#   QUILLSTREAM_WINDOWS_TOTAL_TIMEOUT seconds the whole test run may take (2400)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

build_dir="$(realpath -m "${QUILLSTREAM_WINDOWS_BUILD_DIR:-build-win}")"
test_timeout="${QUILLSTREAM_WINDOWS_TEST_TIMEOUT:-600}"
total_timeout="${QUILLSTREAM_WINDOWS_TOTAL_TIMEOUT:-2400}"

source scripts/wine-session.sh
need_tools windows-tests x86_64-w64-mingw32-g++-posix wineserver wineboot Xvfb
use_build_prefix "$build_dir"
trap stop_wine_session EXIT

echo "== Windows build ($build_dir)"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUILLSTREAM_REAL_WINDOWS=ON -DQUILLSTREAM_WINEPREFIX="$WINEPREFIX" \
    --no-warn-unused-cli >/dev/null
cmake --build "$build_dir"

# The server and the prefix are started before CTest: started by the first test instead,
# Wine's background processes would keep CTest waiting on their output.
echo "== Windows tests under Wine"
start_display windows-tests
mkdir -p "$WINEPREFIX"
stop_wine  # a server left running in this prefix would refuse the persistent start
timeout 60 wineserver -p </dev/null >/dev/null 2>&1 || echo "windows-tests: wineserver -p failed" >&2
if ! timeout 600 wineboot -i </dev/null >/dev/null 2>&1; then
    # A persistent server whose background processes the tests start would keep CTest waiting
    # to the end of the time bound; without it they end with each test.
    echo "windows-tests: wineboot did not finish; running without a persistent Wine server" >&2
    stop_wine
fi
# The drive Wine maps the root folder to has no device it can read a volume label from: the
# first program that asks (the open-file dialog lists the drives) would get a line of Wine's on
# its stderr, which the tests read as the program's. An empty device answers with no label.
if [ -d "$WINEPREFIX/dosdevices" ]; then
    ln -sfn /dev/null "$WINEPREFIX/dosdevices/z::"
fi

# timeout signals ctest's whole process group, the Wine programs it runs included. A test
# program that fails is run once more: Wine itself has been seen to fail a process start
# (exit code -1 from cmd.exe) on a machine where the same tests pass every other time. A
# failure of the project's own code fails twice, and fails the step.
timeout --kill-after=30 "$total_timeout" \
    ctest --test-dir "$build_dir" --output-on-failure --timeout "$test_timeout" \
    --repeat until-pass:2
