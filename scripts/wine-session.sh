# Shell functions the Windows scripts share (sourced, not run): the tools they need, the Wine
# program, the build's own prefix, a virtual X display of their own, and stopping both on every
# way out. Each function takes the calling script's name for its messages.

# need_tools NAME TOOL...: stops the script when a tool is missing.
need_tools() {
    local who="$1" tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$who: $tool not found" >&2; exit 1; }
    done
}

# find_wine NAME: sets `wine` to the 64-bit Wine loader.
find_wine() {
    wine="$(command -v wine64 || true)"
    [ -n "$wine" ] || wine=/usr/lib/wine/wine64
    [ -x "$wine" ] || { echo "$1: wine64 not found" >&2; exit 1; }
}

# use_build_prefix BUILD_DIR: a prefix of the build's own (the toolchain file runs the programs
# in the same one), Wine's debug channels quiet, and no display until start_display.
use_build_prefix() {
    export WINEPREFIX="$1/wineprefix"
    export WINEDEBUG=-all
    unset DISPLAY WAYLAND_DISPLAY
}

stop_wine() {
    timeout 60 wineserver -k >/dev/null 2>&1 || true
}

xvfb_pid=""
# Stops the Wine server and the display; the scripts trap it on EXIT.
stop_wine_session() {
    stop_wine
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}

# start_display NAME: a display of our own. Xvfb picks a free number and writes it once it
# accepts connections, so nothing waits on a guess.
start_display() {
    local fifo number
    fifo="$(mktemp -u)"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    if ! read -r -t 30 number <"$fifo"; then
        rm -f "$fifo"
        echo "$1: Xvfb did not start" >&2
        exit 1
    fi
    rm -f "$fifo"
    export DISPLAY=":$number"
}
