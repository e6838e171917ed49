"""Playing a cache on a mesh object: each frame's mesh is the one the plug-in builds for the
scene time, positions written into the object's mesh. The plug-in plays a cache's first sample
at cache time 0, so the cache's first frame is given as the object's frame offset: the cache
plays at the scene frames it states. topology and texture coordinates are
the first sample's, rebuilt only when a frame's vertex or face count differs (a hidden frame
before or after the cache shows an empty mesh)."""

import os

import bpy
import numpy as np

TICKS_PER_SECOND = 4800


def scene_time(scene, frame):
    """The scene frame as host ticks, at the scene's rate (fractional rates included)."""
    fps = scene.render.fps / scene.render.fps_base
    return round(frame * TICKS_PER_SECOND / fps)


def scene_fps(scene):
    """The whole frame rate the host takes (its frame length in ticks follows from it)."""
    return max(1, min(TICKS_PER_SECOND, round(scene.render.fps / scene.render.fps_base)))


def set_geometry(mesh, vertices, faces, uvs, uv_faces):
    """Replaces the mesh's geometry, with one UV layer when there are texture faces."""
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
    mesh.validate(clean_customdata=False)


def show_frame(scene, obj, quillstream):
    """Brings the object's mesh to what the plug-in builds at the scene's current frame."""
    path = obj["quillstream_path"]
    built = quillstream.mesh(path, time=scene_time(scene, scene.frame_current),
                             scene_fps=scene_fps(scene),
                             frame_offset=obj.get("quillstream_start_frame", 0))
    mesh = obj.data
    same = len(mesh.vertices) == len(built.vertices) and len(mesh.polygons) == len(built.faces)
    if same:
        mesh.vertices.foreach_set("co", built.vertices.ravel())
        mesh.update()
        return
    # A frame whose counts differ: its own faces, texture coordinates from the first sample
    # where they still fit.
    with quillstream.open(path) as cache:
        first = cache.sample(0)
    uvs, uv_faces = first.uvs, first.uv_faces
    if len(uv_faces) != len(built.faces):
        uvs, uv_faces = built.uvs, built.uv_faces
    set_geometry(mesh, built.vertices, built.faces, uvs, uv_faces)


def import_cache(context, quillstream, path, use_cache_fps):
    """A new mesh object that plays the cache, selected and active."""
    scene = context.scene
    with quillstream.open(path) as cache:
        first = cache.sample(0)
        start = cache.start_frame
        name = cache.info.mesh_name or os.path.splitext(os.path.basename(path))[0]
        if use_cache_fps:
            scene.render.fps = cache.fps
            scene.render.fps_base = 1.0
            scene.frame_start = cache.start_frame
            scene.frame_end = cache.start_frame + cache.frames - 1
    mesh = bpy.data.meshes.new(name)
    set_geometry(mesh, first.vertices, first.faces, first.uvs, first.uv_faces)
    obj = bpy.data.objects.new(name, mesh)
    obj["quillstream_path"] = bpy.path.abspath(path)
    obj["quillstream_start_frame"] = start
    context.collection.objects.link(obj)
    for other in context.selected_objects:
        other.select_set(False)
    obj.select_set(True)
    context.view_layer.objects.active = obj
    return obj
