"""Playing a cache on a mesh object through Blender's deform path.

The object's mesh holds the topology and texture coordinates; its positions are deformed by a
Mesh Cache modifier that reads a one-frame point cache (PC2). Before each evaluation, a frame
handler has a player (`quillstream.Player`, one per object, the cache loaded once) write the
positions the plug-in builds for the scene time straight into that file, mapped in memory-backed
storage. Blender then evaluates a deformation, as it does for its own caches, not an edit of the
original mesh.

The plug-in plays a cache's first sample at cache time 0, so the cache's first frame is added to
the object's frame offset: the cache plays at the scene frames it states. A frame whose faces
are not the mesh's (a sample whose topology changes, a hidden frame before or after the cache)
replaces the mesh for that frame."""

import atexit
import mmap
import os
import shutil
import struct
import tempfile

import bpy
import numpy as np

TICKS_PER_SECOND = 4800

PATH_PROPERTY = "quillstream_path"
MODIFIER = "Quillstream"
# PC2: signature, version, points, start frame, sample rate, samples; then float32 x, y, z.
PC2_HEADER = struct.Struct("<12siiffi")
PC2_SIGNATURE = b"POINTCACHE2\0"

RANGE_TYPES = [("hide", "Hide", "Show nothing"), ("hold", "Hold", "Hold the first or last frame"),
               ("repeat", "Repeat", "Play the cache again")]


def scene_time(scene, frame):
    """The scene frame (a sub-frame too) as host ticks, at the scene's rate."""
    fps = scene.render.fps / scene.render.fps_base
    return round(frame * TICKS_PER_SECOND / fps)


def scene_fps(scene):
    """The whole frame rate the host takes (its frame length in ticks follows from it)."""
    return max(1, min(TICKS_PER_SECOND, round(scene.render.fps / scene.render.fps_base)))


def settings_of(obj, scene):
    """The player's settings from the object's properties."""
    q = obj.quillstream
    s = {"scene_fps": scene_fps(scene), "frame_offset": q.start_frame + q.offset,
         "in_": q.before, "out": q.after, "interpolate": q.interpolate,
         "strength": q.strength}
    if q.speed != 1.0:
        s["time_type"] = "scale"
        s["frame_scale"] = q.speed
    return s


def cache_path(obj):
    return bpy.path.abspath(obj[PATH_PROPERTY], library=obj.library)


class Stage:
    """One object's player and the point-cache file its modifier reads, mapped in memory."""

    folder = None

    def __init__(self, quillstream, obj, scene):
        self.path = cache_path(obj)
        self.settings = settings_of(obj, scene)
        self.player = quillstream.Player(self.path, **self.settings)
        if Stage.folder is None:
            shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
            Stage.folder = tempfile.mkdtemp(prefix="quillstream-", dir=shm)
            atexit.register(shutil.rmtree, Stage.folder, True)
        self.file = os.path.join(Stage.folder, "%x.pc2" % obj.as_pointer())
        self.count = -1
        self.map = None
        self.points = None
        self.error = None
        # Where the object's modifier stood in its stack when last seen.
        self.modifier_index = None

    def size(self, count):
        """The file for `count` points, mapped; its points as an (N, 3) float32 view."""
        if count == self.count:
            return
        self.close_map()
        with open(self.file, "wb+") as f:
            f.write(PC2_HEADER.pack(PC2_SIGNATURE, 1, count, 0.0, 1.0, 1))
            f.truncate(PC2_HEADER.size + count * 12)
            f.flush()
            self.map = mmap.mmap(f.fileno(), PC2_HEADER.size + count * 12)
        self.points = np.ndarray((count, 3), np.float32, self.map, PC2_HEADER.size)
        self.count = count

    def close_map(self):
        self.points = None
        if self.map is not None:
            self.map.close()
            self.map = None
        self.count = -1

    def close(self):
        self.close_map()
        self.player.close()
        try:
            os.remove(self.file)
        except OSError:
            pass


# Stages by object (as_pointer), made when an object first plays in this process.
stages = {}


def stage_of(quillstream, obj, scene):
    """The object's stage, its player made anew when the path or a setting changed (the old
    one kept, and its last frame shown, when the new one cannot be made)."""
    key = obj.as_pointer()
    stage = stages.get(key)
    if stage is None:
        stage = stages[key] = Stage(quillstream, obj, scene)
        return stage
    path, settings = cache_path(obj), settings_of(obj, scene)
    if (path, settings) != (stage.path, stage.settings):
        player = quillstream.Player(path, **settings)
        stage.player.close()
        stage.player, stage.path, stage.settings = player, path, settings
    return stage


def forget_all():
    """Closes every stage (a new .blend, the add-on disabled)."""
    while stages:
        stages.popitem()[1].close()


def forget_gone(objects):
    """Closes the stages of objects no longer among `objects` (deleted, or made anew by an
    undo, which gives an object another address)."""
    live = {obj.as_pointer() for obj in objects if PATH_PROPERTY in obj}
    for key in [key for key in stages if key not in live]:
        stages.pop(key).close()


def modifier_of(obj, stage):
    """The object's Mesh Cache modifier, pointed at the stage's file. Made first in the stack
    (a deformation of the cache's positions comes before anything built on them); one the user
    removed comes back where it was."""
    mod = obj.modifiers.get(MODIFIER)
    if mod is None or mod.type != "MESH_CACHE":
        mod = obj.modifiers.new(MODIFIER, "MESH_CACHE")
        index = min(stage.modifier_index or 0, len(obj.modifiers) - 1)
        if index != len(obj.modifiers) - 1:
            try:
                with bpy.context.temp_override(object=obj, active_object=obj):
                    bpy.ops.object.modifier_move_to_index(modifier=mod.name, index=index)
            except RuntimeError:
                pass  # where moving is refused (a render running), it stays last
            mod = obj.modifiers[MODIFIER]
    stage.modifier_index = obj.modifiers.find(mod.name)
    if mod.cache_format != "PC2":
        mod.cache_format = "PC2"
    if mod.filepath != stage.file:
        mod.filepath = stage.file
    return mod


def set_geometry(mesh, vertices, faces, uvs, uv_faces):
    """Replaces the mesh's geometry, with one UV layer when there are texture faces. The faces
    stay as the cache has them: a degenerate one too, so that the counts stay the cache's."""
    mesh.clear_geometry()
    mesh.vertices.add(len(vertices))
    mesh.vertices.foreach_set("co", vertices.ravel())
    mesh.loops.add(len(faces) * 3)
    mesh.loops.foreach_set("vertex_index", faces.ravel())
    mesh.polygons.add(len(faces))
    mesh.polygons.foreach_set("loop_start", np.arange(0, len(faces) * 3, 3, dtype=np.int32))
    mesh.polygons.foreach_set("loop_total", np.full(len(faces), 3, dtype=np.int32))
    if len(uv_faces) == len(faces) and len(faces) and len(uvs):
        layer = mesh.uv_layers.new(name="UVMap")
        layer.data.foreach_set("uv", uvs[uv_faces.ravel()][:, :2].ravel())
    mesh.update(calc_edges=True)
    # Validation drops degenerate faces; the object remembers the cache's own count.
    mesh.validate(clean_customdata=False)


def mesh_faces(mesh):
    """The mesh's triangles as vertex indices, (M, 3)."""
    corners = np.empty(len(mesh.loops), np.int32)
    mesh.loops.foreach_get("vertex_index", corners)
    return corners.reshape(-1, 3)


def replace_mesh(obj, built, quillstream):
    """The object's mesh for a frame whose counts differ from it: its own faces, texture
    coordinates from the first sample where they still fit."""
    with quillstream.open(cache_path(obj)) as cache:
        first = cache.sample(0, arrays=("uvs", "uv_faces"))
    uvs, uv_faces = first.uvs, first.uv_faces
    if len(uv_faces) != len(built.faces):
        uvs, uv_faces = built.uvs, built.uv_faces
    set_geometry(obj.data, built.vertices, built.faces, uvs, uv_faces)
    obj.quillstream.faces = len(built.faces)


def show_frame(scene, obj, quillstream, frame=None):
    """Has the object's modifier show what the plug-in builds at the scene's current frame
    (its sub-frame included)."""
    stage = stage_of(quillstream, obj, scene)
    modifier_of(obj, stage)
    t = scene_time(scene, scene.frame_current + scene.frame_subframe if frame is None else frame)
    mesh = obj.data
    count = len(mesh.vertices)
    stage.size(count)
    try:
        stage.player.vertices(time=t, out=stage.points)
        if not stage.player.faces_changed:
            return
        # Other faces (the same vertex count), or the player's first frame.
        built = stage.player.mesh(time=t)
        if len(built.faces) == len(mesh.polygons) == obj.quillstream.faces and np.array_equal(
                mesh_faces(mesh), built.faces):
            return
    except quillstream.Error:
        built = stage.player.mesh(time=t)
        if len(built.vertices) == count:
            raise
    # A sample of the cache that could not be read leaves the last good positions.
    if not built.built and 0 <= built.index < obj.quillstream.samples:
        why = "is gone" if not os.path.exists(stage.path) else "could not be read"
        raise quillstream.Error(f"sample {built.index} of {stage.path} {why}")
    replace_mesh(obj, built, quillstream)
    stage.size(len(built.vertices))
    stage.points[:] = built.vertices


def import_cache(context, quillstream, path, use_cache_fps):
    """A new mesh object that plays the cache, selected and active."""
    scene = context.scene
    with quillstream.open(path) as cache:
        first = cache.sample(0)
        info = cache.info
        name = info.mesh_name or os.path.splitext(os.path.basename(path))[0]
        if use_cache_fps:
            scene.render.fps = cache.fps
            scene.render.fps_base = 1.0
            scene.frame_start = cache.start_frame
            scene.frame_end = cache.start_frame + cache.frames - 1
        mesh = bpy.data.meshes.new(name)
        set_geometry(mesh, first.vertices, first.faces, first.uvs, first.uv_faces)
        obj = bpy.data.objects.new(name, mesh)
        q = obj.quillstream
        q.start_frame = cache.start_frame
        q.frames, q.fps, q.samples = cache.frames, cache.fps, cache.sample_count
        q.artist, q.notes = info.artist, info.notes
        q.faces = len(first.faces)
    # Relative to the .blend where it is saved so (the preference of file paths).
    stored = bpy.path.abspath(path)
    if bpy.data.filepath and context.preferences.filepaths.use_relative_paths:
        try:
            stored = bpy.path.relpath(stored)
        except ValueError:
            pass
    obj[PATH_PROPERTY] = stored
    context.collection.objects.link(obj)
    for other in context.selected_objects:
        other.select_set(False)
    obj.select_set(True)
    context.view_layer.objects.active = obj
    return obj
