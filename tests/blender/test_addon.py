"""The Blender add-on in Blender itself, run headless:
    blender -b --factory-startup --python-exit-code 1 --python test_addon.py -- \
        MODULE_DIR ADDON_ZIP QUILLSTREAM EXAMPLE OUTPUT_DIR
The add-on is installed from its zip. A shot animated in Blender and exported through it reads
back in `quillstream eval` as Blender evaluated it, frame by frame; an imported cache shows at
each frame what `eval --frame F` builds at the scene's rate, with every time setting of its
panel; a cache whose topology changes plays right; players of objects an undo replaced are
closed; a removed modifier comes back in its place; renders of two frames differ where the
cache moves, and a saved .blend plays again when reopened."""
import json
import os
import shutil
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


def evaluated_positions(obj):
    """The object's positions as Blender evaluated them (the add-on plays through a modifier)."""
    evaluated = obj.evaluated_get(bpy.context.evaluated_depsgraph_get())
    return mesh_positions(evaluated.data)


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
        uv = np.empty(len(mesh.loops) * 2, np.float32)
        mesh.uv_layers.active.data.foreach_get("uv", uv)
        expected[frame] = (mesh_positions(mesh), len(mesh.loop_triangles),
                           len(np.unique(uv.reshape(-1, 2), axis=0)))
        evaluated.to_mesh_clear()
    scene.frame_set(1)

    path = os.path.join(OUT, "blender-shot.hmf")
    assert bpy.ops.export_scene.quillstream_hmf(filepath=path) == {"FINISHED"}
    assert scene.frame_current == 1, "the export leaves the current frame as it was"
    # The plug-in plays a cache's first sample at cache time 0: the frame offset puts it at
    # the cache's first frame, as the add-on's import does.
    # Texture vertices that loops share are stored once.
    for frame, (positions, triangles, uvs) in expected.items():
        e, verts = eval_frame(path, frame, 24, "--frame-offset", "3")
        assert e["built"] and e["numFaces"] == triangles and e["numTVerts"] == uvs, e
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
        np.testing.assert_allclose(evaluated_positions(played), expected[frame][0], rtol=0,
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
        np.testing.assert_array_equal(evaluated_positions(obj), verts, err_msg=f"frame {frame}")
    # Texture coordinates from the first sample, one per face corner.
    with quillstream.open(EXAMPLE) as cache:
        first = cache.sample(0)
    uv = np.empty(len(obj.data.loops) * 2, np.float32)
    obj.data.uv_layers.active.data.foreach_get("uv", uv)
    np.testing.assert_array_equal(uv.reshape(-1, 2), first.uvs[first.uv_faces.ravel()][:, :2])
    # By default the scene takes the cache's rate and range.
    bpy.ops.import_scene.quillstream_hmf(filepath=EXAMPLE)
    assert (scene.render.fps, scene.frame_start, scene.frame_end) == (30, 0, 47)
    remove_players()


def remove_players():
    for obj in [o for o in bpy.data.objects if "quillstream_path" in o]:
        bpy.data.objects.remove(obj)


def test_time_settings_play_as_eval_with_the_same_options():
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = 30, 1.0
    bpy.ops.import_scene.quillstream_hmf(filepath=EXAMPLE)
    obj = bpy.context.active_object
    q = obj.quillstream
    cases = [
        ({"offset": 7}, ["--frame-offset", "7"], (3, 20, 53)),
        ({"speed": 0.5}, ["--time-type", "scale", "--frame-scale", "0.5"], (4, 31, 90)),
        ({"before": "hold", "offset": 10}, ["--in", "hold", "--frame-offset", "10"], (2, 12)),
        ({"after": "repeat"}, ["--out", "repeat"], (50, 100)),
        ({"after": "hold"}, ["--out", "hold"], (60,)),
        ({"interpolate": True, "speed": 0.75},
         ["--interpolate", "--time-type", "scale", "--frame-scale", "0.75"], (5, 13)),
        ({"strength": 2.5}, ["--strength", "2.5"], (9, 30)),
    ]
    defaults = {name: getattr(q, name) for name in
                ("offset", "speed", "before", "after", "interpolate", "strength")}
    for settings, options, frames in cases:
        for name, value in {**defaults, **settings}.items():
            setattr(q, name, value)
        for frame in frames:
            scene.frame_set(frame)
            e, verts = eval_frame(EXAMPLE, frame, 30, *options)
            np.testing.assert_array_equal(evaluated_positions(obj), verts,
                                          err_msg=f"{settings} at frame {frame}")
    # A sub-frame, as motion blur asks for one, plays the time between the frames.
    for name, value in defaults.items():
        setattr(q, name, value)
    q.interpolate = True
    scene.frame_set(6, subframe=0.5)
    m = quillstream.mesh(EXAMPLE, time=(13 * 4800) // 60, scene_fps=30, interpolate=True)
    np.testing.assert_array_equal(evaluated_positions(obj), m.vertices)
    remove_players()


def test_changing_topology_and_a_degenerate_face():
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = 30, 1.0
    tri = np.array([[0, 1, 2]], np.int32)
    quad = np.array([[0, 1, 2], [0, 2, 3], [1, 1, 3]], np.int32)  # the last one degenerate
    v3 = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0]], np.float32)
    v4 = np.array([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], np.float32)
    fan = np.array([[0, 1, 3], [1, 2, 3], [2, 2, 1]], np.int32)  # the same vertices, other faces
    other = np.array([[0, 1, 3]], np.int32)
    samples = [(v3, tri), (v3 + 1, tri), (v4, quad), (v4 * 2, quad), (v3 * 3, tri),
               (v4, other), (v4 * 3, fan)]
    path = os.path.join(OUT, "blender-topology.hmf")
    quillstream.write(path, samples, fps=30)
    bpy.ops.import_scene.quillstream_hmf(filepath=path)
    obj = bpy.context.active_object
    for frame in (0, 1, 2, 3, 4, 1, 3, 5, 6, 2):
        scene.frame_set(frame)
        verts, faces = samples[frame]
        np.testing.assert_array_equal(evaluated_positions(obj), verts, err_msg=f"frame {frame}")
        # The degenerate face is not shown; the object remembers the cache's count.
        assert obj.quillstream.faces == len(faces), (frame, obj.quillstream.faces)
        shown = {tuple(f) for f in faces.tolist() if len(set(f)) == 3}
        corners = np.empty(len(obj.data.loops), np.int32)
        obj.data.loops.foreach_get("vertex_index", corners)
        assert {tuple(f) for f in corners.reshape(-1, 3).tolist()} == shown, frame
        assert len(obj.data.polygons) == len(shown), frame
    # Between frames of one topology the mesh is not replaced.
    scene.frame_set(2)
    mesh = obj.data
    before = mesh.as_pointer(), len(mesh.polygons), mesh.vertices[0].co.copy()
    scene.frame_set(3)
    assert (mesh.as_pointer(), len(mesh.polygons), mesh.vertices[0].co) == before
    remove_players()


def test_a_broken_cache_keeps_the_last_good_mesh_and_says_why():
    import quillstream_hmf
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = 30, 1.0
    path = os.path.join(OUT, "blender-broken.hmf")
    shutil.copy(EXAMPLE, path)
    bpy.ops.import_scene.quillstream_hmf(filepath=path)
    obj = bpy.context.active_object
    scene.frame_set(3)
    good = evaluated_positions(obj)
    # Cut short: the later samples cannot be read.
    with open(path, "r+b") as f:
        f.truncate(os.path.getsize(path) // 2)
    scene.frame_set(40)
    np.testing.assert_array_equal(evaluated_positions(obj), good)
    assert "could not be read" in quillstream_hmf.reported[obj.name], quillstream_hmf.reported
    # Moved away: a setting that needs the file again keeps the last mesh too.
    os.remove(path)
    obj.quillstream.offset = 2
    scene.frame_set(41)
    np.testing.assert_array_equal(evaluated_positions(obj), good)
    assert "could not be opened" in quillstream_hmf.reported[obj.name], quillstream_hmf.reported
    # Reload says why (an operator's error is raised to a script).
    try:
        bpy.ops.object.quillstream_reload()
        raise AssertionError("Reload of a file that is gone succeeded")
    except RuntimeError as e:
        assert "could not be opened" in str(e), e
    np.testing.assert_array_equal(evaluated_positions(obj), good)
    remove_players()


def test_players_of_objects_gone_are_closed():
    """Undo makes objects anew, at new addresses: the players of the ones it replaced or
    removed are closed, not kept beside the new ones (deleted objects alike), and the objects
    play on through new ones."""
    from quillstream_hmf import playback
    seen, addresses = [], set()

    def check(frame):
        bpy.context.scene.frame_set(frame)
        live = {o.as_pointer(): o for o in bpy.data.objects if "quillstream_path" in o}
        addresses.update(live)
        seen.extend(s.player for s in playback.stages.values())
        assert set(playback.stages) == set(live), (list(playback.stages), list(live))
        assert sum(not p.closed for p in set(seen)) == len(live), [p.closed for p in seen]
        for obj in live.values():
            np.testing.assert_array_equal(evaluated_positions(obj), eval_frame(EXAMPLE, frame, 30)[1])

    bpy.context.scene.render.fps = 30
    bpy.ops.ed.undo_push(message="before the imports")
    for frame in (3, 4):
        bpy.ops.import_scene.quillstream_hmf(filepath=EXAMPLE)
        bpy.ops.ed.undo_push(message="import")
        check(frame)
        bpy.ops.ed.undo()
        check(frame + 1)
        bpy.ops.ed.redo()
        check(frame + 2)
    assert len(addresses) > 2, "the undo made no object anew"
    remove_players()
    check(1)


def test_a_removed_modifier_comes_back_where_it_was():
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = 30, 1.0
    bpy.ops.import_scene.quillstream_hmf(filepath=EXAMPLE)
    obj = bpy.context.active_object
    for kind in ("SUBSURF", "SMOOTH"):
        obj.modifiers.new(kind.lower(), kind)
    assert [m.name for m in obj.modifiers][0] == "Quillstream"
    cases = [(("subsurf", "Quillstream", "smooth"), ("subsurf", "Quillstream", "smooth")),
             (("Quillstream", "subsurf", "smooth"), ("Quillstream", "subsurf", "smooth")),
             (("subsurf", "smooth", "Quillstream"), ("subsurf", "smooth", "Quillstream"))]
    for frame, (order, expected) in enumerate(cases, start=4):
        with bpy.context.temp_override(object=obj, active_object=obj):
            bpy.ops.object.modifier_move_to_index(modifier="Quillstream",
                                                  index=order.index("Quillstream"))
        scene.frame_set(frame)
        obj.modifiers.remove(obj.modifiers["Quillstream"])
        scene.frame_set(frame + 10)
        assert tuple(m.name for m in obj.modifiers) == expected, [m.name for m in obj.modifiers]
    # An object whose modifier was never seen by this process (a .blend saved without it) gets
    # it first.
    from quillstream_hmf import playback
    obj.modifiers.remove(obj.modifiers["Quillstream"])
    playback.forget_all()
    scene.frame_set(3)
    assert [m.name for m in obj.modifiers] == ["Quillstream", "subsurf", "smooth"]
    remove_players()


def render(blend, out, *frame_args):
    """Renders a saved .blend from the command line, as a user would."""
    env = dict(os.environ, PYTHONPATH=MODULE_DIR)
    subprocess.run([bpy.app.binary_path, "-b", blend, "--python-use-system-env",
                    "--addons", "quillstream_hmf", "-o", out + "#", "-F", "PNG", *frame_args],
                   env=env, check=True, capture_output=True)


def load_pixels(path):
    image = bpy.data.images.load(path)
    pixels = np.array(image.pixels[:], np.float32)
    bpy.data.images.remove(image)
    return pixels


def render_frames(blend, frames):
    """Each frame rendered by a Blender of its own (-f)."""
    images = []
    for frame in frames:
        out = os.path.join(OUT, "render-%d-" % frame)
        render(blend, out, "-f", str(frame))
        images.append(load_pixels(out + str(frame) + ".png"))
    return images


def render_animation(blend, first, last):
    """The first and last frame of one animation render (-a) of the range between them."""
    out = os.path.join(OUT, "animation-")
    render(blend, out, "-s", str(first), "-e", str(last), "-j", str(last - first), "-a")
    return [load_pixels(out + str(frame) + ".png") for frame in (first, last)]


def test_a_saved_blend_renders_and_plays_again():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.preferences.addon_enable(module="quillstream_hmf")
    scene = bpy.context.scene
    # Imported into a saved .blend, the path is kept relative to it.
    blend = os.path.join(OUT, "blender-render.blend")
    bpy.ops.wm.save_as_mainfile(filepath=blend)
    shutil.copy(EXAMPLE, os.path.join(OUT, "blender-render.hmf"))
    bpy.ops.import_scene.quillstream_hmf(filepath=os.path.join(OUT, "blender-render.hmf"))
    obj = bpy.context.active_object
    assert obj["quillstream_path"] == "//blender-render.hmf", obj["quillstream_path"]
    obj.scale = (0.15, 0.15, 0.15)
    camera = bpy.data.objects.new("camera", bpy.data.cameras.new("camera"))
    scene.collection.objects.link(camera)
    camera.location, camera.rotation_euler = (0, 0, 6), (0, 0, 0)
    scene.camera = camera
    scene.render.engine = "BLENDER_WORKBENCH"
    scene.render.resolution_x, scene.render.resolution_y = 48, 36
    scene.render.resolution_percentage = 100
    bpy.ops.wm.save_as_mainfile(filepath=blend)
    first, later, again = render_frames(blend, (2, 20, 2))
    assert not np.array_equal(first, later), "the renders of two frames do not differ"
    np.testing.assert_array_equal(first, again)
    # One animation render plays the frames as the single-frame renders show them.
    shown = render_animation(blend, 2, 20)
    np.testing.assert_array_equal(shown[0], first)
    np.testing.assert_array_equal(shown[1], later)
    # Reopened in this process, the object plays again.
    bpy.ops.wm.open_mainfile(filepath=blend)
    obj = [o for o in bpy.data.objects if "quillstream_path" in o][0]
    bpy.context.scene.frame_set(9)
    np.testing.assert_array_equal(evaluated_positions(obj), eval_frame(EXAMPLE, 9, 30)[1])


def main():
    install_addon()
    failed = 0
    for test in (test_export_reads_back_as_blender_evaluated, test_import_plays_what_eval_builds,
                 test_time_settings_play_as_eval_with_the_same_options,
                 test_changing_topology_and_a_degenerate_face,
                 test_a_broken_cache_keeps_the_last_good_mesh_and_says_why,
                 test_players_of_objects_gone_are_closed,
                 test_a_removed_modifier_comes_back_where_it_was,
                 test_a_saved_blend_renders_and_plays_again):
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
