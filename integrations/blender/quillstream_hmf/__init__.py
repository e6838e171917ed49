"""Quillstream mesh caches (.hmf) in Blender, through the `quillstream` Python module.

Import: a mesh object that plays the cache as the plug-in builds it, frame by frame (positions
per frame, texture coordinates from the first sample, timing at the cache's own frame rate
whatever the scene's). Export: the selected object's evaluated mesh over the scene's frame
range, written sample by sample.
"""

bl_info = {
    "name": "Quillstream mesh caches (.hmf)",
    "author": "Quillstream team",
    "version": (1, 0, 0),
    "blender": (3, 4, 0),
    "location": "File > Import / Export > Quillstream Cache (.hmf)",
    "description": "Play .hmf mesh caches and write the evaluated mesh of a shot as one",
    "category": "Import-Export",
}

import bpy
from bpy.app.handlers import persistent
from bpy.props import BoolProperty, StringProperty
from bpy_extras.io_utils import ExportHelper, ImportHelper

from . import playback, shot

# Custom property of an object that plays a cache: the cache's absolute path.
PATH_PROPERTY = "quillstream_path"


def quillstream_module(operator):
    """The module, or None after telling the user where it is looked for."""
    try:
        import quillstream
    except ImportError as e:
        operator.report({"ERROR"}, "The quillstream Python module is not installed for "
                        f"Blender's Python ({e}); install the Quillstream build under /usr/local")
        return None
    return quillstream


class ImportQuillstreamCache(bpy.types.Operator, ImportHelper):
    """Import a Quillstream cache as a mesh object that plays it"""

    bl_idname = "import_scene.quillstream_hmf"
    bl_label = "Import Quillstream Cache"
    bl_options = {"REGISTER", "UNDO"}

    filename_ext = ".hmf"
    filter_glob: StringProperty(default="*.hmf", options={"HIDDEN"})
    use_cache_fps: BoolProperty(
        name="Scene at the cache's frame rate",
        description="Set the scene's frame rate to the cache's (the cache plays at its own "
                    "rate either way) and its frame range to the cache's frames",
        default=True)

    def execute(self, context):
        quillstream = quillstream_module(self)
        if quillstream is None:
            return {"CANCELLED"}
        try:
            obj = playback.import_cache(context, quillstream, self.filepath, self.use_cache_fps)
        except quillstream.Error as e:
            self.report({"ERROR"}, str(e))
            return {"CANCELLED"}
        playback.show_frame(context.scene, obj, quillstream)
        return {"FINISHED"}


class ExportQuillstreamCache(bpy.types.Operator, ExportHelper):
    """Write the selected object's evaluated mesh over the scene's frame range as a cache"""

    bl_idname = "export_scene.quillstream_hmf"
    bl_label = "Export Quillstream Cache"

    filename_ext = ".hmf"
    filter_glob: StringProperty(default="*.hmf", options={"HIDDEN"})
    world_space: BoolProperty(
        name="World space",
        description="Write positions with the object's transform applied (otherwise in the "
                    "object's own space)",
        default=False)

    @classmethod
    def poll(cls, context):
        obj = context.active_object
        return obj is not None and obj.type in {"MESH", "CURVE", "SURFACE", "META", "FONT"}

    def execute(self, context):
        quillstream = quillstream_module(self)
        if quillstream is None:
            return {"CANCELLED"}
        try:
            count = shot.export_object(context, quillstream, context.active_object,
                                       self.filepath, self.world_space)
        except quillstream.Error as e:
            self.report({"ERROR"}, str(e))
            return {"CANCELLED"}
        self.report({"INFO"}, f"Wrote {count} frames to {self.filepath}")
        return {"FINISHED"}


@persistent
def play_caches(scene, depsgraph=None):
    """Shows every cache object of the scene at its current frame."""
    objects = [o for o in scene.objects if PATH_PROPERTY in o]
    if not objects:
        return
    try:
        import quillstream
    except ImportError:
        return
    for obj in objects:
        try:
            playback.show_frame(scene, obj, quillstream)
        except quillstream.Error as e:
            # A cache moved or broken since the import: the object keeps its last mesh, and
            # playback goes on for the others.
            print(f"Quillstream: {obj.name}: {e}")


def menu_import(self, context):
    self.layout.operator(ImportQuillstreamCache.bl_idname, text="Quillstream Cache (.hmf)")


def menu_export(self, context):
    self.layout.operator(ExportQuillstreamCache.bl_idname, text="Quillstream Cache (.hmf)")


def register():
    bpy.utils.register_class(ImportQuillstreamCache)
    bpy.utils.register_class(ExportQuillstreamCache)
    bpy.types.TOPBAR_MT_file_import.append(menu_import)
    bpy.types.TOPBAR_MT_file_export.append(menu_export)
    bpy.app.handlers.frame_change_post.append(play_caches)


def unregister():
    bpy.app.handlers.frame_change_post.remove(play_caches)
    bpy.types.TOPBAR_MT_file_export.remove(menu_export)
    bpy.types.TOPBAR_MT_file_import.remove(menu_import)
    bpy.utils.unregister_class(ExportQuillstreamCache)
    bpy.utils.unregister_class(ImportQuillstreamCache)
