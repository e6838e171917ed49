"""Quillstream mesh caches (.hmf) in Blender, through the `quillstream` Python module.

Import: a mesh object that plays the cache as the plug-in builds it, frame by frame, through a
Mesh Cache modifier (positions per frame, sub-frames for motion blur, texture coordinates from
the first sample, timing at the cache's own frame rate whatever the scene's, the plug-in's time
settings in Object properties > Quillstream Cache). Export: the selected object's evaluated mesh
over the scene's frame range, written sample by sample.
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

import sys

import bpy
from bpy.app.handlers import persistent
from bpy.props import (BoolProperty, EnumProperty, FloatProperty, IntProperty, PointerProperty,
                       StringProperty)
from bpy_extras.io_utils import ExportHelper, ImportHelper

from . import playback, shot

# Custom property of an object that plays a cache: the cache's absolute path.
PATH_PROPERTY = "quillstream_path"


def module_folder():
    """The folder set in the add-on's preferences, put on Blender's module path."""
    addon = bpy.context.preferences.addons.get(__name__)
    folder = addon.preferences.module_folder if addon else ""
    folder = bpy.path.abspath(folder) if folder else ""
    if folder and folder not in sys.path:
        sys.path.insert(0, folder)
    return folder


def load_module():
    """The quillstream module; ImportError when Blender's Python cannot find it."""
    module_folder()
    import quillstream
    return quillstream


def quillstream_module(operator):
    """The module, or None after telling the user where it is looked for."""
    try:
        return load_module()
    except ImportError as e:
        operator.report({"ERROR"}, "The quillstream Python module is not found by Blender's "
                        f"Python ({e}): set its folder in this add-on's preferences (Edit > "
                        "Preferences > Add-ons > Quillstream), or start Blender with "
                        "--python-use-system-env and PYTHONPATH naming that folder; an install "
                        "under /usr/local puts it where Debian's Python finds it")
        return None


class QuillstreamPreferences(bpy.types.AddonPreferences):
    bl_idname = __name__

    module_folder: StringProperty(
        name="Module folder", subtype="DIR_PATH",
        description="The folder that holds the quillstream Python module (quillstream.*.so), "
                    "when Blender's Python does not find it by itself")

    def draw(self, context):
        self.layout.prop(self, "module_folder")


def setting_changed(settings, context):
    """A time setting changed: the object shows the frame anew."""
    obj = settings.id_data
    if isinstance(obj, bpy.types.Object) and PATH_PROPERTY in obj:
        show_object(context.scene, obj, tag=True)


class QuillstreamSettings(bpy.types.PropertyGroup):
    """The plug-in's time settings for an object that plays a cache, and what the cache says."""

    offset: IntProperty(name="Offset", description="Scene frames the cache is moved by",
                        default=0, min=-99999, max=99999, update=setting_changed)
    speed: FloatProperty(name="Speed", description="How fast the cache plays (1: as recorded)",
                         default=1.0, min=0.001, max=1000.0, update=setting_changed)
    before: EnumProperty(name="Before", items=playback.RANGE_TYPES, default="hide",
                         description="What shows before the cache's first frame",
                         update=setting_changed)
    after: EnumProperty(name="After", items=playback.RANGE_TYPES, default="hide",
                        description="What shows after the cache's last frame",
                        update=setting_changed)
    interpolate: BoolProperty(name="Interpolate", default=False,
                              description="Blend between samples at times between them",
                              update=setting_changed)
    strength: FloatProperty(name="Strength", default=1.0, min=0.001, max=1000.0,
                            description="How far the positions move from the first sample's",
                            update=setting_changed)
    # What the cache says, set by the import.
    start_frame: IntProperty(name="First frame")
    frames: IntProperty(name="Frames")
    fps: IntProperty(name="Frame rate")
    samples: IntProperty(name="Samples")
    faces: IntProperty(name="Faces", description="The cache's faces for the mesh shown")
    artist: StringProperty(name="Artist")
    notes: StringProperty(name="Notes")


class ReloadQuillstreamCache(bpy.types.Operator):
    """Read the object's cache file again (after it changed on disk)"""

    bl_idname = "object.quillstream_reload"
    bl_label = "Reload"

    @classmethod
    def poll(cls, context):
        return context.object is not None and PATH_PROPERTY in context.object

    def execute(self, context):
        quillstream = quillstream_module(self)
        if quillstream is None:
            return {"CANCELLED"}
        obj = context.object
        try:
            stage = playback.stage_of(quillstream, obj, context.scene)
            stage.player.reload()
            playback.show_frame(context.scene, obj, quillstream)
        except quillstream.Error as e:
            self.report({"ERROR"}, str(e))
            return {"CANCELLED"}
        obj.update_tag(refresh={"DATA"})
        return {"FINISHED"}


class ReportQuillstream(bpy.types.Operator):
    """Puts a message of the playback in the info log"""

    bl_idname = "wm.quillstream_report"
    bl_label = "Quillstream message"
    bl_options = {"INTERNAL"}

    message: StringProperty()

    def execute(self, context):
        self.report({"WARNING"}, self.message)
        return {"FINISHED"}


class OBJECT_PT_quillstream(bpy.types.Panel):
    bl_label = "Quillstream Cache"
    bl_space_type = "PROPERTIES"
    bl_region_type = "WINDOW"
    bl_context = "object"

    @classmethod
    def poll(cls, context):
        return context.object is not None and PATH_PROPERTY in context.object

    def draw(self, context):
        obj = context.object
        q = obj.quillstream
        layout = self.layout
        layout.use_property_split = True
        layout.label(text=obj[PATH_PROPERTY])
        layout.label(text=f"{q.frames} frames from {q.start_frame} at {q.fps} fps, "
                          f"{q.faces} faces")
        if len(obj.data.polygons) != q.faces:
            layout.label(text=f"{q.faces - len(obj.data.polygons)} degenerate faces not shown",
                         icon="INFO")
        if q.artist:
            layout.label(text=f"Artist: {q.artist}")
        if q.notes:
            layout.label(text=f"Notes: {q.notes}")
        for name in ("offset", "speed", "before", "after", "interpolate", "strength"):
            layout.prop(q, name)
        layout.operator(ReloadQuillstreamCache.bl_idname)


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
        show_object(context.scene, obj, tag=True)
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


# The last message reported for each object: a broken cache is reported once, not every frame.
reported = {}


def report(obj, message):
    if reported.get(obj.name) == message:
        return
    reported[obj.name] = message
    text = f"Quillstream: {obj.name}: {message}; it keeps its last mesh"
    print(text)
    try:
        bpy.ops.wm.quillstream_report(message=text)
    except RuntimeError:
        pass


def show_object(scene, obj, tag=False):
    """Shows one cache object at the scene's current frame; a failure is reported and the
    object keeps its last good mesh. A frame change re-evaluates the modifier by itself;
    anything else (`tag`) has Blender evaluate the object again."""
    try:
        quillstream = load_module()
    except ImportError as e:
        report(obj, str(e))
        return
    try:
        playback.show_frame(scene, obj, quillstream)
        reported.pop(obj.name, None)
    except quillstream.Error as e:
        report(obj, str(e))
    if tag:
        obj.update_tag(refresh={"DATA"})


@persistent
def play_caches(scene, depsgraph=None):
    """Shows every cache object of the scene at its current frame, before Blender evaluates it."""
    playback.forget_gone(bpy.data.objects)
    for obj in scene.objects:
        if PATH_PROPERTY in obj and obj.type == "MESH":
            show_object(scene, obj)


@persistent
def scene_loaded(*args):
    """A .blend opened: its cache objects get players and files of this process."""
    playback.forget_all()
    for scene in bpy.data.scenes:
        play_caches(scene)


@persistent
def undone(*args):
    """An undo or redo makes objects anew: the players of the ones it replaced or removed are
    closed, and the objects shown again through players of their own."""
    playback.forget_gone(bpy.data.objects)
    scene = bpy.context.scene
    if scene is not None:
        for obj in scene.objects:
            if PATH_PROPERTY in obj and obj.type == "MESH":
                show_object(scene, obj, tag=True)


def menu_import(self, context):
    self.layout.operator(ImportQuillstreamCache.bl_idname, text="Quillstream Cache (.hmf)")


def menu_export(self, context):
    self.layout.operator(ExportQuillstreamCache.bl_idname, text="Quillstream Cache (.hmf)")


classes = (QuillstreamPreferences, QuillstreamSettings, ReloadQuillstreamCache, ReportQuillstream,
           OBJECT_PT_quillstream, ImportQuillstreamCache, ExportQuillstreamCache)


def register():
    for c in classes:
        bpy.utils.register_class(c)
    bpy.types.Object.quillstream = PointerProperty(type=QuillstreamSettings)
    bpy.types.TOPBAR_MT_file_import.append(menu_import)
    bpy.types.TOPBAR_MT_file_export.append(menu_export)
    bpy.app.handlers.frame_change_pre.append(play_caches)
    bpy.app.handlers.load_post.append(scene_loaded)
    bpy.app.handlers.undo_post.append(undone)
    bpy.app.handlers.redo_post.append(undone)


def unregister():
    bpy.app.handlers.redo_post.remove(undone)
    bpy.app.handlers.undo_post.remove(undone)
    bpy.app.handlers.load_post.remove(scene_loaded)
    bpy.app.handlers.frame_change_pre.remove(play_caches)
    bpy.types.TOPBAR_MT_file_export.remove(menu_export)
    bpy.types.TOPBAR_MT_file_import.remove(menu_import)
    del bpy.types.Object.quillstream
    for c in reversed(classes):
        bpy.utils.unregister_class(c)
    playback.forget_all()
