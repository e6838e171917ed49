"""The Blender add-on in Blender itself, run headless:
    blender -b --factory-startup --python-exit-code 1 --python test_addon.py -- \
        MODULE_DIR ADDON_ZIP QUILLSTREAM EXAMPLE OUTPUT_DIR
The add-on is installed from its zip. A shot animated in Blender and exported through it reads
back in `quillstream eval` as Blender evaluated it, frame by frame; an imported cache shows at
each frame what `eval --frame F` builds at the scene's rate."""
import json
import os
import subprocess
import sys
import traceback

import bpy

MODULE_DIR, ADDON_ZIP, TOOL, EXAMPLE, OUT = sys.argv[sys.argv.index("--") + 1:]
sys.path.insert(0, MODULE_DIR)

import quillstream  # noqa: E402  (after the module's folder is on the path)
import numpy as np  # noqa: E402


def eval_frame(path, frame, fps, *options):
    out = subprocess.run([TOOL, "eval", path, "--frame", str(frame), "--scene-fps", str(fps),
                          "--json", "--dump-verts", *options], capture_output=True, text=True, check=True)
    e = json.loads(out.stdout)
    return e, np.array(e["verts"], np.float32).reshape(-1, 3)


def mesh_positions(mesh):
    co = np.empty(len(mesh.vertices) * 3, np.float32)
    mesh.vertices.foreach_get("co", co)
    return co.reshape(-1, 3)


def install_addon():
    bpy.ops.preferences.addon_install(filepath=ADDON_ZIP, overwrite=True)
    bpy.ops.preferences.addon_enable(module="quillstream_hmf")


def test_export_reads_back_as_blender_evaluated():
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = 24, 1.0
    scene.frame_start, scene.frame_end = 3, 10
    bpy.ops.mesh.primitive_grid_add(x_subdivisions=5, y_subdivisions=4, size=2)
    obj = bpy.context.active_object
    obj.modifiers.new("wave", "WAVE").height = 0.3
    obj.modifiers.new("subdivide", "SUBSURF").levels = 1
    expected = {}
    for frame in range(scene.frame_start, scene.frame_end + 1):
        scene.frame_set(frame)
        evaluated = obj.evaluated_get(bpy.context.evaluated_depsgraph_get())
        mesh = evaluated.to_mesh()
        mesh.calc_loop_triangles()
        expected[frame] = (mesh_positions(mesh), len(mesh.loop_triangles), len(mesh.loops))
        evaluated.to_mesh_clear()
    scene.frame_set(1)

    path = os.path.join(OUT, "blender-shot.hmf")
    assert bpy.ops.export_scene.quillstream_hmf(filepath=path) == {"FINISHED"}
    assert scene.frame_current == 1, "the export leaves the current frame as it was"
    # The plug-in plays a cache's first sample at cache time 0: the frame offset puts it at
    # the cache's first frame, as the add-on's import does.
    for frame, (positions, triangles, loops) in expected.items():
        e, verts = eval_frame(path, frame, 24, "--frame-offset", "3")
        assert e["built"] and e["numFaces"] == triangles and e["numTVerts"] == loops, e
        np.testing.assert_allclose(verts, positions, rtol=0, atol=1e-5,
                                   err_msg=f"frame {frame}")
    # Nothing before the range.
    assert not eval_frame(path, 2, 24, "--frame-offset", "3")[0]["built"]
    with quillstream.open(path) as cache:
        assert (cache.fps, cache.start_frame, cache.frames) == (24, 3, 8)
    bpy.data.objects.remove(obj)
    # Read back through the add-on, the shot plays at the frames it was exported from.
    bpy.ops.import_scene.quillstream_hmf(filepath=path)
    played = bpy.context.active_object
    assert (scene.frame_start, scene.frame_end) == (3, 10)
    for frame in (3, 7, 10):
        scene.frame_set(frame)
        np.testing.assert_allclose(mesh_positions(played.data), expected[frame][0], rtol=0,
                                   atol=1e-5, err_msg=f"frame {frame}")
    bpy.data.objects.remove(played)


def test_import_plays_what_eval_builds():
    scene = bpy.context.scene
    # The scene at another rate than the cache's 30: the cache keeps its own timing.
    scene.render.fps, scene.render.fps_base = 24, 1.0
    assert bpy.ops.import_scene.quillstream_hmf(filepath=EXAMPLE, use_cache_fps=False) == {"FINISHED"}
    obj = bpy.context.active_object
    assert obj["quillstream_path"] == EXAMPLE
    for frame in (0, 5, 17, 37, 80, 12):
        scene.frame_set(frame)
        e, verts = eval_frame(EXAMPLE, frame, 24)
        assert len(obj.data.polygons) == e["numFaces"], (frame, e)
        np.testing.assert_array_equal(mesh_positions(obj.data), verts, err_msg=f"frame {frame}")
    # Texture coordinates from the first sample, one per face corner.
    with quillstream.open(EXAMPLE) as cache:
        first = cache.sample(0)
    uv = np.empty(len(obj.data.loops) * 2, np.float32)
    obj.data.uv_layers.active.data.foreach_get("uv", uv)
    np.testing.assert_array_equal(uv.reshape(-1, 2), first.uvs[first.uv_faces.ravel()][:, :2])
    # By default the scene takes the cache's rate and range.
    bpy.ops.import_scene.quillstream_hmf(filepath=EXAMPLE)
    assert (scene.render.fps, scene.frame_start, scene.frame_end) == (30, 0, 47)


def main():
    install_addon()
    failed = 0
    for test in (test_export_reads_back_as_blender_evaluated, test_import_plays_what_eval_builds):
        try:
            test()
            print(f"PASSED {test.__name__}")
        except Exception:
            failed += 1
            print(f"FAILED {test.__name__}")
            traceback.print_exc()
    if failed:
        sys.exit(1)


main()
