"""The add-on against Blender's own Mesh Cache modifier, in one Blender process:

    blender -b --factory-startup --python bench/blender/addon_vs_meshcache.py -- \
        MODULE_DIR ADDON_DIR [--sizes 250k,1m] [--frames 10] [--passes 3] [--dir DIR]

MODULE_DIR holds the quillstream module (build/python), ADDON_DIR the add-on's folder
(integrations/blender). For each size a grid of that many vertices is written as a cache (with
quillstream.write) and as a PC2 of the same positions; the cache is imported through the
add-on into one scene, the PC2 played by a Mesh Cache modifier on the same grid in another.
Each pass times, frame by frame, `scene.frame_set(f)` plus reading the evaluated mesh's
vertices, the two sides alternated frame by frame (the order swapped each pass). Prints
`ratio blender_addon_vs_meshcache_<size>` (median frame, add-on over modifier) with both
medians."""
import argparse
import os
import statistics
import struct
import sys
import tempfile
import time

import bpy

argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
ap = argparse.ArgumentParser(prog="addon_vs_meshcache.py")
ap.add_argument("module_dir")
ap.add_argument("addon_dir")
ap.add_argument("--sizes", default="250k,1m")
ap.add_argument("--frames", type=int, default=10)
ap.add_argument("--passes", type=int, default=3)
ap.add_argument("--dir", default=None)
args = ap.parse_args(argv)
# The grids are the Python benchmark's.
sys.path[:0] = [args.module_dir, args.addon_dir,
                os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python")]

import numpy as np  # noqa: E402
import quillstream  # noqa: E402
import quillstream_hmf  # noqa: E402
from wave_grid import SIZES, frames_of, grid  # noqa: E402

def write_pc2(path, verts, n, count):
    with open(path, "wb") as f:
        f.write(struct.pack("<12siiffi", b"POINTCACHE2\0", 1, len(verts), 0.0, 1.0, count))
        for v in frames_of(verts, n, count):
            f.write(v.astype("<f4").tobytes())


def evaluated_vertices(scene, obj, out):
    depsgraph = scene.view_layers[0].depsgraph
    mesh = obj.evaluated_get(depsgraph).data
    mesh.vertices.foreach_get("co", out.ravel())


def bench(size, folder):
    n = SIZES[size]
    verts, faces = grid(n)
    hmf = os.path.join(folder, f"bench-{size}.hmf")
    pc2 = os.path.join(folder, f"bench-{size}.pc2")
    quillstream.write(hmf, frames_of(verts, n, args.frames), faces=faces, fps=24)
    write_pc2(pc2, verts, n, args.frames)

    addon_scene = bpy.data.scenes.new(f"addon-{size}")
    modifier_scene = bpy.data.scenes.new(f"meshcache-{size}")
    for s in (addon_scene, modifier_scene):
        s.render.fps, s.render.fps_base = 24, 1.0
    bpy.context.window_manager  # noqa: B018
    with bpy.context.temp_override(scene=addon_scene,
                                   view_layer=addon_scene.view_layers[0],
                                   collection=addon_scene.collection):
        bpy.ops.import_scene.quillstream_hmf(filepath=hmf, use_cache_fps=False)
    addon_obj = [o for o in addon_scene.objects if "quillstream_path" in o][0]

    mesh = bpy.data.meshes.new(f"grid-{size}")
    mesh.from_pydata(verts.tolist(), [], faces.tolist())
    mod_obj = bpy.data.objects.new(f"meshcache-{size}", mesh)
    modifier_scene.collection.objects.link(mod_obj)
    mod = mod_obj.modifiers.new("cache", "MESH_CACHE")
    mod.cache_format, mod.filepath = "PC2", pc2

    sides = {"addon": (addon_scene, addon_obj), "meshcache": (modifier_scene, mod_obj)}
    out = np.empty((n * n, 3), np.float32)
    times = {k: [] for k in sides}
    check = {}
    for p in range(args.passes + 1):
        order = list(sides) if p % 2 == 0 else list(reversed(sides))
        for f in range(args.frames):
            for name in order:
                scene, obj = sides[name]
                start = time.perf_counter()
                scene.frame_set(f)
                evaluated_vertices(scene, obj, out)
                took = time.perf_counter() - start
                if p > 0:  # the first pass warms both sides
                    times[name].append(took)
                check[name] = out.copy()
        # Both show the same positions at the last frame.
        assert np.array_equal(check["addon"], check["meshcache"]), "the sides differ"
    med = {k: statistics.median(v) * 1e3 for k, v in times.items()}
    print("ratio blender_addon_vs_meshcache_%s %.3f  (add-on %.2f ms, Mesh Cache %.2f ms, "
          "median of %d frames)" % (size, med["addon"] / med["meshcache"], med["addon"],
                                    med["meshcache"], len(times["addon"])), flush=True)
    for s in (addon_scene, modifier_scene):
        for o in list(s.objects):
            bpy.data.objects.remove(o)
        bpy.data.scenes.remove(s)


def main():
    quillstream_hmf.register()
    folder = args.dir or tempfile.mkdtemp(prefix="qs-blender-bench-")
    os.makedirs(folder, exist_ok=True)
    for size in args.sizes.split(","):
        bench(size, folder)


main()
