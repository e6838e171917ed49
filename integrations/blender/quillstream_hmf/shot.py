"""Writing a shot: the object's evaluated mesh at every frame of the scene's range, triangulated
as Blender triangulates it for display, streamed to quillstream.write one frame at a time."""

import bpy
import numpy as np


def evaluated_frame(context, obj, world_space):
    """The evaluated mesh at the current frame: (vertices, triangles, uvs, uv triangles)."""
    depsgraph = context.evaluated_depsgraph_get()
    evaluated = obj.evaluated_get(depsgraph)
    mesh = evaluated.to_mesh()
    try:
        mesh.calc_loop_triangles()
        vertices = np.empty(len(mesh.vertices) * 3, np.float32)
        mesh.vertices.foreach_get("co", vertices)
        vertices = vertices.reshape(-1, 3)
        if world_space:
            m = np.array(evaluated.matrix_world, np.float64)
            vertices = (vertices @ m[:3, :3].T + m[:3, 3]).astype(np.float32)
        triangles = np.empty(len(mesh.loop_triangles) * 3, np.int32)
        mesh.loop_triangles.foreach_get("vertices", triangles)
        triangles = triangles.reshape(-1, 3)
        layer = mesh.uv_layers.active
        if layer is None:
            return vertices, triangles
        # Blender keeps a texture vertex per loop: loops that share one are stored once, and
        # the triangles name the shared ones.
        uvs = np.empty(len(mesh.loops) * 2, np.float32)
        layer.data.foreach_get("uv", uvs)
        corners = np.empty(len(mesh.loop_triangles) * 3, np.int32)
        mesh.loop_triangles.foreach_get("loops", corners)
        shared, index = np.unique(uvs.reshape(-1, 2), axis=0, return_inverse=True)
        uv_faces = index.reshape(-1)[corners].astype(np.int32)
        return vertices, triangles, shared, uv_faces.reshape(-1, 3)
    finally:
        evaluated.to_mesh_clear()


def frames(context, obj, world_space):
    """Each frame of the scene's range in turn; the current frame is restored at the end."""
    scene = context.scene
    current = scene.frame_current
    try:
        for frame in range(scene.frame_start, scene.frame_end + 1):
            scene.frame_set(frame)
            yield evaluated_frame(context, obj, world_space)
    finally:
        scene.frame_set(current)


def export_object(context, quillstream, obj, path, world_space):
    """Writes the shot and returns the number of frames written."""
    scene = context.scene
    fps = max(1, min(960, round(scene.render.fps / scene.render.fps_base)))
    name = obj.name.encode("utf-8")[:31].decode("utf-8", "ignore")
    return quillstream.write(bpy.path.abspath(path), frames(context, obj, world_space), fps=fps,
                             start_frame=scene.frame_start, info={"mesh_name": name})
