"""The grids the Python and Blender benchmarks play: n x n points rippled by a circular wave."""
import numpy as np

# Vertex counts by name: the grid's side.
SIZES = {"10k": 100, "250k": 500, "1m": 1000}


def grid(n):
    """An n x n grid of points in the plane and its triangles."""
    xs, ys = np.meshgrid(np.arange(n, dtype=np.float32), np.arange(n, dtype=np.float32))
    verts = np.stack([xs.ravel(), ys.ravel(), np.zeros(n * n, np.float32)], axis=1)
    a = (np.arange(n - 1)[None, :] + n * np.arange(n - 1)[:, None]).ravel().astype(np.int32)
    faces = np.concatenate([np.stack([a, a + 1, a + n], 1), np.stack([a + 1, a + n + 1, a + n], 1)])
    return verts, faces


def frames_of(verts, n, count):
    """The grid's positions at frames 0 to count - 1."""
    r = np.hypot(verts[:, 0] - n / 2, verts[:, 1] - n / 2)
    for f in range(count):
        v = verts.copy()
        v[:, 2] = np.sin(r * 0.2 - f * 0.5)
        yield v
