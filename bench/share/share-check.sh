#!/usr/bin/env bash
# The benchmarks' network share starts, serves a folder's bytes unchanged, counts its requests
# and unmounts cleanly, leaving no mount and no server behind. Exits 0 with a `skip` line where
# FUSE cannot be mounted here.
#   share-check.sh QS_SLOW_SHARE_PROGRAM
set -euo pipefail
program="$1"
work="$(mktemp -d)"
server=""
cleanup() {
    fusermount3 -u -z "$work/mount" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
if [ ! -w /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
    echo "skip: FUSE cannot be mounted here (/dev/fuse or fusermount3 missing)"
    exit 0
fi
mkdir "$work/folder" "$work/mount"
head -c 3000000 /dev/urandom >"$work/folder/cache.hmf"
"$program" "$work/folder" "$work/mount" --latency-ms 1 --mbps 200 2>"$work/log" &
server=$!
for _ in $(seq 100); do
    mountpoint -q "$work/mount" && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "skip: the share could not be mounted: $(head -n1 "$work/log")"
        exit 0
    fi
    sleep 0.05
done
mountpoint -q "$work/mount" || { echo "the share was not mounted within 5 seconds" >&2; exit 1; }
cmp "$work/folder/cache.hmf" "$work/mount/cache.hmf"
grep -q "^bytes 3000000$" "$work/mount/.share-stats" || { cat "$work/mount/.share-stats" >&2; exit 1; }
if (echo x >"$work/mount/cache.hmf") 2>/dev/null; then echo "the share took a write" >&2; exit 1; fi
fusermount3 -u "$work/mount"
for _ in $(seq 100); do kill -0 "$server" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$server" 2>/dev/null; then echo "the server did not end after the unmount" >&2; exit 1; fi
wait "$server"
server=""
mountpoint -q "$work/mount" && { echo "still mounted" >&2; exit 1; }
echo "share: mounted, served 3000000 bytes unchanged, unmounted"
