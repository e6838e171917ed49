# Run by Blender (`blender -b --factory-startup --python BlenderShot.py -- QUILLSTREAM OUTDIR`):
# animates a shot (a mesh of quads and a pentagon with texture coordinates, moved by its object
# and deformed by a modifier), writes it with Blender's own OBJ, PC2 and MDD exporters,
# converts each point cache with `quillstream convert`, and checks that `quillstream eval
# --dump-verts` at every frame gives the positions Blender evaluated, within 1e-5, in the axes
# the point cache and the OBJ were written in.
import json
import math
import os
import subprocess
import sys

import addon_utils
import bpy

TOLERANCE = 1e-5
FIRST, LAST, FPS = 1, 12, 24


def arguments():
    args = sys.argv[sys.argv.index("--") + 1:]
    return args[0], args[1]


def build_shot():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.frame_start, scene.frame_end = FIRST, LAST
    scene.render.fps, scene.render.fps_base = FPS, 1.0
    # A grid of quads with one pentagon: the converter triangulates both as fans.
    verts = [(x * 0.5, y * 0.5, 0.0) for y in range(4) for x in range(4)] + [(0.75, 1.9, 0.3)]
    faces = [(y * 4 + x, y * 4 + x + 1, y * 4 + x + 5, y * 4 + x + 4)
             for y in range(3) for x in range(3) if (x, y) != (1, 2)]
    faces.append((9, 10, 14, 16, 13))
    mesh = bpy.data.meshes.new("Shot")
    mesh.from_pydata(verts, [], faces)
    uv = mesh.uv_layers.new(name="UVMap")
    for loop in mesh.loops:
        co = mesh.vertices[loop.vertex_index].co
        uv.data[loop.index].uv = (co.x / 1.5, co.y / 1.5)
    obj = bpy.data.objects.new("Shot", mesh)
    scene.collection.objects.link(obj)
    # Motion from the object (world space) and from a deforming modifier (vertex by vertex).
    obj.location = (0.0, 0.0, 0.0)
    obj.keyframe_insert("location", frame=FIRST)
    obj.location = (1.0, -2.0, 0.5)
    obj.rotation_euler = (0.3, 0.2, 1.1)
    obj.keyframe_insert("location", frame=LAST)
    obj.keyframe_insert("rotation_euler", frame=LAST)
    wave = obj.modifiers.new("Wave", "WAVE")
    wave.height, wave.width, wave.speed = 0.4, 0.8, 0.15
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    return scene, obj


def evaluated_world(scene, obj, frame):
    """The positions Blender evaluates at `frame`, in world space, Z up."""
    scene.frame_set(frame)
    depsgraph = bpy.context.evaluated_depsgraph_get()
    evaluated = obj.evaluated_get(depsgraph)
    mesh = evaluated.to_mesh()
    world = [tuple(obj.matrix_world @ v.co) for v in mesh.vertices]
    evaluated.to_mesh_clear()
    return world


def y_up(p):
    """Blender's Z-up world in the Y-up axes the OBJ exporter writes by default and the PC2
    exporter's "Convert to Y-up" writes: x, z, -y."""
    return (p[0], p[2], -p[1])


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit("%s failed (%d):\n%s%s" % (" ".join(command), done.returncode,
                                                    done.stdout, done.stderr))
    return done


def check_cache(quillstream, cache, expected, label):
    worst = 0.0
    for frame, points in expected.items():
        # The cache plays from its first sample at the scene frame the offset names.
        out = run([quillstream, "eval", cache, "--frame", str(frame), "--frame-offset",
                   str(FIRST), "--scene-fps", str(FPS), "--json", "--dump-verts"]).stdout
        got = json.loads(out)["verts"]
        if len(got) != len(points):
            raise SystemExit("%s frame %d: %d vertices, Blender has %d" %
                             (label, frame, len(got), len(points)))
        for i, (g, e) in enumerate(zip(got, points)):
            for a, b in zip(g, e):
                worst = max(worst, abs(a - b))
                if abs(a - b) > TOLERANCE:
                    raise SystemExit("%s frame %d vertex %d: %s, Blender evaluated %s" %
                                     (label, frame, i, g, e))
    print("%s: %d frames equal Blender's positions (largest difference %.2g)" %
          (label, len(expected), worst))


def main():
    quillstream, outdir = arguments()
    os.makedirs(outdir, exist_ok=True)
    scene, obj = build_shot()
    # After the factory settings, which would unload them again.
    for module in ("io_export_pc2", "io_shape_mdd"):
        addon_utils.enable(module, default_set=True)
    path = lambda name: os.path.join(outdir, name)

    # Y up: the OBJ exporter's default axes and the PC2 exporter's, in world space.
    scene.frame_set(FIRST)
    bpy.ops.wm.obj_export(filepath=path("shot-yup.obj"), export_selected_objects=True,
                          export_materials=False, apply_modifiers=True)
    for sampling in ("1", "0.5"):
        bpy.ops.export_shape.pc2(filepath=path("shot-%s.pc2" % sampling), rot_x90=True,
                                 world_space=True, apply_modifiers=True, range_start=FIRST,
                                 range_end=LAST, sampling=sampling)
    # Z up: the MDD exporter writes Blender's world axes, so the OBJ is written in them too.
    scene.frame_set(FIRST)
    bpy.ops.wm.obj_export(filepath=path("shot-zup.obj"), export_selected_objects=True,
                          export_materials=False, apply_modifiers=True,
                          forward_axis="Y", up_axis="Z")
    bpy.ops.export_shape.mdd(filepath=path("shot.mdd"), fps=FPS, frame_start=FIRST,
                             frame_end=LAST)

    world = {f: evaluated_world(scene, obj, f) for f in range(FIRST, LAST + 1)}
    yup = {f: [y_up(p) for p in pts] for f, pts in world.items()}

    # PC2 states its start frame and samples per frame, not the rate.
    for sampling in ("1", "0.5"):
        cache = path("pc2-%s.hmf" % sampling)
        run([quillstream, "convert", path("shot-yup.obj"), path("shot-%s.pc2" % sampling),
             "-o", cache, "--fps", str(FPS)])
        check_cache(quillstream, cache, yup, "PC2 sampled every %s frame" % sampling)
    # MDD states the rate through its frame times, which Blender starts at 0 whatever the frame.
    cache = path("mdd.hmf")
    run([quillstream, "convert", path("shot-zup.obj"), path("shot.mdd"), "-o", cache,
         "--start", str(FIRST)])
    check_cache(quillstream, cache, world, "MDD")
    info = json.loads(run([quillstream, "info", cache, "--json"]).stdout)
    if info["fps"] != FPS or info["startFrame"] != FIRST or info["endFrame"] != LAST:
        raise SystemExit("MDD cache: %s" % info)


try:
    main()
except SystemExit as e:
    if e.code not in (None, 0):
        print("FAILED:", e.code, file=sys.stderr)
        sys.exit(1)
    raise
