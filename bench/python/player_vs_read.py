"""The Python module's playback against reading the same bytes: per frame, a Player's
vertices(out=...) and a Cache's sample(i, out=...) against a plain os.preadv of the sample's
vertex bytes into a NumPy buffer, the sides alternated over several passes in one process.

    PYTHONPATH=build/python python3 bench/python/player_vs_read.py [--sizes 250k,1m]
        [--frames 12] [--passes 5] [--dir DIR]

Prints `ratio python_player_vs_read_copy_<size>` and `ratio python_sample_vs_read_copy_<size>`
(median frame of the module's side over the read's), each with both medians in ms."""
import argparse
import os
import statistics
import tempfile
import time

import quillstream

import numpy as np
from wave_grid import SIZES, frames_of, grid


def write_cache(path, n, frames):
    verts, faces = grid(n)
    quillstream.write(path, frames_of(verts, n, frames), faces=faces, fps=30)


def vertex_offsets(path, frames):
    """Where each sample's vertex bytes lie in the file."""
    offsets = []
    with quillstream.open(path) as cache, open(path, "rb") as f:
        data = f.read()
        for i in range(frames):
            b = cache.sample(i, vertices_only=True).vertices.tobytes()
            at = data.find(b)
            assert at >= 0, "the sample's vertices are not stored as they are read"
            offsets.append(at)
    return offsets


def bench(size, n, frames, passes, folder):
    path = os.path.join(folder, "bench-%s.hmf" % size)
    if not os.path.exists(path):
        write_cache(path, n, frames)
    count = n * n
    offsets = vertex_offsets(path, frames)
    out = np.empty((count, 3), np.float32)
    buf = np.empty((count, 3), np.float32)
    fd = os.open(path, os.O_RDONLY)
    player = quillstream.Player(path)
    cache = quillstream.open(path)
    sides = {
        "player": lambda f: player.vertices(frame=f, out=out),
        "sample": lambda f: cache.sample(f, out=out),
        "read": lambda f: os.preadv(fd, [buf], offsets[f]),
    }
    times = {k: [] for k in sides}
    # Each side once over every frame first, so that all of them find the file in memory.
    for run in sides.values():
        for f in range(frames):
            run(f)
    order = list(sides)
    for p in range(passes):
        for f in range(frames):
            for name in order if p % 2 == 0 else reversed(order):
                start = time.perf_counter()
                sides[name](f)
                times[name].append(time.perf_counter() - start)
    np.testing.assert_array_equal(player.vertices(frame=frames - 1, out=out), cache.sample(frames - 1).vertices)
    player.close()
    cache.close()
    os.close(fd)
    med = {k: statistics.median(v) * 1e3 for k, v in times.items()}
    for side in ("player", "sample"):
        print("ratio python_%s_vs_read_copy_%s %.3f  (%s %.3f ms, read %.3f ms, median of %d frames)"
              % (side, size, med[side] / med["read"], side, med[side], med["read"], len(times[side])),
              flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sizes", default="250k,1m")
    ap.add_argument("--frames", type=int, default=12)
    ap.add_argument("--passes", type=int, default=5)
    ap.add_argument("--dir", default=None, help="where the caches are written (kept)")
    a = ap.parse_args()
    folder = a.dir or tempfile.mkdtemp(prefix="qs-player-bench-")
    os.makedirs(folder, exist_ok=True)
    for size in a.sizes.split(","):
        bench(size, SIZES[size], a.frames, a.passes, folder)


if __name__ == "__main__":
    main()
