"""The Python module against the command-line program: what it reads is what `info` and
`eval` report, what it writes reads back equal, and bad input raises quillstream.Error
without leaving a file or taking the interpreter down.

Run by CTest with the module's folder on PYTHONPATH and QS_TOOL, QS_EXAMPLES and
QS_TEST_OUTPUT in the environment."""
import json
import os
import pydoc
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np

import quillstream

TOOL = os.environ["QS_TOOL"]
WAVE = os.path.join(os.environ["QS_EXAMPLES"], "wave.hmf")
OUT = os.environ["QS_TEST_OUTPUT"]

# Bytes of a file around its samples: header 470, HEAD chunk 12 + 16, END_ chunk 12; and of each
# sample's FRAM chunk before its arrays: chunk header 12, record 64.
FILE_BYTES = 470 + 28 + 12
RECORD_BYTES = 12 + 64


def run_tool(*args):
    done = subprocess.run([TOOL, *args], capture_output=True, text=True, check=True)
    return done.stdout


def eval_json(path, frame, *options):
    line = run_tool("eval", path, "--frame", str(frame), "--json", "--dump-verts", *options)
    return json.loads(line)


def grid(n):
    """An n x n grid of points in the plane and its triangles."""
    xs, ys = np.meshgrid(np.arange(n, dtype=np.float32), np.arange(n, dtype=np.float32))
    verts = np.stack([xs.ravel(), ys.ravel(), np.zeros(n * n, np.float32)], axis=1)
    faces = []
    for y in range(n - 1):
        for x in range(n - 1):
            a = y * n + x
            faces += [(a, a + 1, a + n), (a + 1, a + n + 1, a + n)]
    return verts, np.array(faces, np.int32)


class Folder(unittest.TestCase):
    """Each test writes into a fresh folder of its own, checked for leftovers."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(dir=OUT)
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, name="out.hmf"):
        return os.path.join(self.dir, name)

    def assertFolderHolds(self, *names):
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(names))


class ReadTest(unittest.TestCase):
    def test_summary_is_what_info_reports(self):
        info = json.loads(run_tool("info", WAVE, "--json"))
        with quillstream.open(WAVE) as cache:
            self.assertEqual(cache.info.to_dict(), info)
            self.assertEqual(cache.info.mesh_name, info["meshName"])
            self.assertEqual((cache.frames, cache.fps, cache.steps), (48, 30, 1))
            self.assertEqual((cache.start_frame, len(cache)), (0, info["samples"]))
        self.assertEqual(quillstream.summarise(WAVE).to_dict(), info)

    def test_samples_resolve_shared_arrays_and_copy_them_out(self):
        with quillstream.open(WAVE) as cache:
            first, later, last = cache.sample(0), cache.sample(5), cache[-1]
            times = cache.sample_times
        # The example stores its topology and texture vertices with sample 0 only.
        for a in (first, later):
            self.assertEqual((a.vertices.dtype, a.vertices.shape), (np.float32, (400, 3)))
            self.assertEqual((a.faces.dtype, a.faces.shape), (np.int32, (722, 3)))
            self.assertEqual((a.uvs.shape, a.uv_faces.shape), ((400, 3), (722, 3)))
        np.testing.assert_array_equal(later.faces, first.faces)
        np.testing.assert_array_equal(later.uvs, first.uvs)
        self.assertFalse(np.array_equal(later.vertices, first.vertices))
        np.testing.assert_array_equal(later.bounds, [later.vertices.min(0), later.vertices.max(0)])
        self.assertEqual((last.index, later.time, later.frame), (47, 5 * 160, 5.0))
        np.testing.assert_array_equal(times, np.arange(48) * 160)
        # The arrays are the caller's: they outlive the cache.
        self.assertGreater(float(np.abs(later.vertices).sum()), 0)

    def test_a_closed_cache_and_an_index_outside_it_raise(self):
        cache = quillstream.open(WAVE)
        # An Error, and an IndexError to what iterates by index.
        for index in (48, -49, 10**6, 10**30, -(2**80)):
            with self.assertRaises(quillstream.Error) as raised:
                cache.sample(index)
            self.assertIsInstance(raised.exception, IndexError)
        self.assertEqual(len(list(cache)), 48)
        cache.close()
        self.assertTrue(cache.closed)
        with self.assertRaisesRegex(quillstream.Error, "closed"):
            cache.sample(0)


    def test_sample_reads_the_arrays_asked_for_into_the_callers_buffer(self):
        with quillstream.open(WAVE) as cache:
            whole = [cache.sample(i) for i in range(len(cache))]
            out = np.empty((400, 3), np.float32)
            for i, s in enumerate(whole):
                part = cache.sample(i, out=out, arrays=("vertices", "uvs"))
                self.assertIs(part.vertices, out)
                np.testing.assert_array_equal(out, s.vertices)
                self.assertIsNone(part.faces)
                self.assertIsNone(cache.sample(i, vertices_only=True).uv_faces)
                # Every array, the vertices into out: the rest as a new sample's.
                full = cache.sample(i, out=out)
                self.assertEqual((full.index, full.time, full.frame), (s.index, s.time, s.frame))
                for name in ("vertices", "faces", "uvs", "uv_faces", "bounds"):
                    np.testing.assert_array_equal(getattr(full, name), getattr(s, name), name)
            # The topology the samples share is one read-only array.
            self.assertIs(whole[3].faces, whole[7].faces)
            self.assertFalse(whole[3].faces.flags.writeable)
            for kwargs, message in [({"out": np.empty((399, 3), np.float32)}, "399 rows.*400"),
                                    ({"out": np.empty((400, 3))}, "float32"),
                                    ({"arrays": ("normals",)}, "no array 'normals'"),
                                    ({"arrays": ("faces",), "out": out}, "ask for them"),
                                    ({"vertices_only": True, "arrays": ("uvs",)}, "not both")]:
                with self.subTest(kwargs=list(kwargs)):
                    with self.assertRaisesRegex(quillstream.Error, message):
                        cache.sample(1, **kwargs)


class PlayerTest(Folder):
    def test_a_player_plays_what_mesh_builds(self):
        settings = [{}, {"strength": 2.0, "interpolate": True, "scene_fps": 60},
                    {"out": "repeat", "in_": "hold", "frame_offset": 5}]
        for s in settings:
            with self.subTest(settings=s), quillstream.Player(WAVE, **s) as player:
                out = np.empty((400, 3), np.float32)
                for frame in list(range(-3, 70)) + [10, 2]:
                    m = quillstream.mesh(WAVE, frame=frame, **s)
                    p = player.mesh(frame=frame)
                    np.testing.assert_array_equal(p.vertices, m.vertices)
                    np.testing.assert_array_equal(p.faces, m.faces)
                    self.assertEqual((p.index, p.built, p.valid), (m.index, m.built, m.valid))
                    if len(m.vertices) == 400:
                        self.assertIs(player.vertices(frame=frame, out=out), out)
                        np.testing.assert_array_equal(out, m.vertices)
                    else:
                        with self.assertRaisesRegex(quillstream.Error, "400 rows.*0 vertices"):
                            player.vertices(frame=frame, out=out)

    def test_players_share_the_module_and_close_alone(self):
        a, b = quillstream.Player(WAVE), quillstream.Player(WAVE, strength=3.0)
        b.close()
        np.testing.assert_array_equal(a.vertices(frame=4), quillstream.mesh(WAVE, frame=4).vertices)
        a.close()
        for call in (lambda: a.mesh(frame=1), lambda: a.vertices(frame=1), a.reload):
            with self.assertRaisesRegex(quillstream.Error, "closed"):
                call()
        for kwargs, message in [({"strength": 10**400}, "strength"), ({"scene_fps": 2**70}, "scene_fps"),
                                ({"frame_offset": -2**70}, "frame_offset"), ({"strenght": 1}, "no setting")]:
            with self.subTest(kwargs=kwargs), self.assertRaisesRegex(quillstream.Error, message):
                quillstream.Player(WAVE, **kwargs)
        with self.assertRaises(quillstream.Error):
            quillstream.Player(self.path("missing.hmf"))


    def test_faces_changed_tells_a_change_of_topology(self):
        verts = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]], np.float32)
        a, b = np.array([[0, 1, 2]], np.int32), np.array([[1, 2, 3]], np.int32)
        samples = [(verts, a), (verts + 1, a), (verts + 2, b), (verts + 3, b), (verts + 4, a)]
        quillstream.write(self.path(), samples)
        # Positions read straight into the caller's buffer (out=) tell the same changes.
        for out in (None, np.empty((4, 3), np.float32)):
            with self.subTest(out=out is not None), quillstream.Player(self.path()) as player:
                changed = []
                for frame in (0, 1, 2, 3, 4, 4, 0, 1, 3):
                    got = player.vertices(frame=frame, out=out)
                    np.testing.assert_array_equal(got, samples[frame][0], err_msg=f"frame {frame}")
                    changed.append(player.faces_changed)
                self.assertEqual(changed, [True, False, True, False, True, False, True, False, True])

    def test_positions_into_the_callers_buffer_are_what_mesh_builds(self):
        """vertices(out=) alone, frame after frame and back, under the settings that read a
        sample's positions straight from the file and those that do not."""
        out = np.empty((400, 3), np.float32)
        frames = [0, 1, 2, 5, 4, 47, 48, 60, -2, 3, 3, 30]
        for s in [{}, {"out": "repeat", "in_": "hold", "frame_offset": 5}, {"out": "hold"},
                  {"strength": 0.5}, {"time_type": "scale", "frame_scale": 0.5}]:
            with self.subTest(settings=s), quillstream.Player(WAVE, **s) as player:
                for frame in frames:
                    m = quillstream.mesh(WAVE, frame=frame, **s)
                    if len(m.vertices) != 400:
                        with self.assertRaisesRegex(quillstream.Error, "400 rows.*0 vertices"):
                            player.vertices(frame=frame, out=out)
                        continue
                    player.vertices(frame=frame, out=out)
                    np.testing.assert_array_equal(out, m.vertices, err_msg=f"frame {frame}")

    def test_an_unreadable_sample_leaves_the_callers_array_alone(self):
        path = self.path()
        verts, faces = grid(20)
        quillstream.write(path, [verts + i for i in range(4)], faces=faces)
        with quillstream.Player(path) as player, quillstream.open(path) as cache:
            out = player.vertices(frame=0)
            mine = cache.sample(0).vertices.copy()
            with open(path, "r+b") as f:
                f.truncate(os.path.getsize(path) - 100)
            with self.assertRaisesRegex(quillstream.Error, "sample 3 could not be read"):
                player.vertices(frame=3, out=out)
            np.testing.assert_array_equal(out, verts)
            with self.assertRaisesRegex(quillstream.Error, "sample 3 could not be read"):
                cache.sample(3, out=mine, vertices_only=True)
            np.testing.assert_array_equal(mine, verts)

    def test_reload_picks_up_a_changed_file(self):
        path = self.path()
        verts, faces = grid(3)
        quillstream.write(path, [verts, verts + 1], faces=faces)
        with quillstream.Player(path) as player:
            np.testing.assert_array_equal(player.vertices(frame=1), verts + 1)
            quillstream.write(path, [verts, verts + 5, verts], faces=faces)
            player.reload()
            np.testing.assert_array_equal(player.vertices(frame=1), verts + 5)
            self.assertTrue(player.mesh(frame=2).built)
            os.remove(path)
            with self.assertRaisesRegex(quillstream.Error, "could not be reloaded"):
                player.reload()


class MultiFileTest(Folder):
    def test_any_file_of_a_set_reads_as_the_single_file(self):
        for args in (["--multi-file"], []):
            run_tool("make", self.path("multi.hmf" if args else "single.hmf"), "--grid", "5",
                     "--frames", "4", "--steps", "2", *args)
        with quillstream.open(self.path("single.hmf")) as single, \
                quillstream.open(self.path("multi0002.hmf")) as multi:
            self.assertTrue(multi.multi_file)
            self.assertEqual((len(multi), multi.steps), (len(single), 2))
            for i in range(len(single)):
                a, b = single[i], multi[i]
                for name in ("vertices", "faces", "uvs", "uv_faces", "bounds"):
                    np.testing.assert_array_equal(getattr(b, name), getattr(a, name), name)
        os.remove(self.path("multi0003.hmf"))
        with quillstream.open(self.path("multi0000.hmf")) as multi:
            multi.sample(5)
            with self.assertRaisesRegex(quillstream.Error, "sample 6 could not be read"):
                multi.sample(6)


class BadFileTest(Folder):
    def test_files_that_are_not_caches_raise_the_readers_message(self):
        with open(WAVE, "rb") as f:
            wave = f.read()
        cases = {
            "text.hmf": (b"not a cache at all", "is not a cache file"),
            "empty.hmf": (b"", "is not a cache file"),
            "version3.hmf": (wave[:16] + b"\x03\x00" + wave[18:], "is version 3"),
        }
        for name, (data, message) in cases.items():
            with self.subTest(name):
                with open(self.path(name), "wb") as f:
                    f.write(data)
                with self.assertRaisesRegex(quillstream.Error, message):
                    quillstream.open(self.path(name))
        for missing in (self.path("missing.hmf"), self.dir):
            with self.assertRaises(quillstream.Error):
                quillstream.open(missing)
        # A FIFO would keep the read waiting for a writer: refused before anything opens it.
        os.mkfifo(self.path("pipe.hmf"))
        with self.assertRaisesRegex(quillstream.Error, "a FIFO, not a regular file"):
            quillstream.open(self.path("pipe.hmf"))

    def test_every_cut_of_a_cache_is_refused_or_read_cleanly(self):
        """A cache cut short anywhere (within its header, a record or an array block) raises
        Error when it is opened or when the lost samples are read; the rest read whole."""
        with open(WAVE, "rb") as f:
            wave = f.read()
        path = self.path("cut.hmf")
        for size in list(range(0, 600, 7)) + list(range(600, len(wave), 997)):
            with open(path, "wb") as f:
                f.write(wave[:size])
            try:
                cache = quillstream.open(path)
            except quillstream.Error:
                continue
            with cache:
                for i in range(len(cache)):
                    try:
                        s = cache.sample(i)
                    except quillstream.Error:
                        continue
                    self.assertEqual(s.vertices.shape, (400, 3))

    def test_a_cache_changed_after_open_is_never_mixed_with_the_one_opened(self):
        """Before: a cache replaced after open() gave the new file's vertices with the old
        file's bounds, and one overwritten in place gave samples part one file, part the other."""
        verts, faces = grid(4)
        moved = verts + np.float32(5)
        path = self.path()
        other = self.path("other.hmf")
        quillstream.write(other, [moved, moved], faces=faces)
        quillstream.write(path, [verts, verts], faces=faces)

        def replace():
            # As another program replaces it: written elsewhere, renamed over the name (the
            # module itself refuses to write over a cache it has open).
            shutil.copyfile(other, path + ".new")
            os.replace(path + ".new", path)

        with quillstream.open(path) as cache:
            replace()
            with self.assertRaisesRegex(quillstream.Error, "changed since it was loaded"):
                cache.sample(1)
        quillstream.write(path, [verts, verts], faces=faces)
        with quillstream.open(path) as cache:
            np.testing.assert_array_equal(cache.sample(0).vertices, verts)
            # The file it reads stays the one opened while another takes its name.
            replace()
            np.testing.assert_array_equal(cache.sample(1).vertices, verts)
        with quillstream.open(path) as cache:
            np.testing.assert_array_equal(cache.sample(0).vertices, moved)
            with open(WAVE, "rb") as f, open(path, "r+b") as out:
                out.write(f.read(os.path.getsize(path)))  # overwritten in place
            later = os.stat(path).st_mtime_ns + 2_000_000_000
            os.utime(path, ns=(later, later))
            with self.assertRaisesRegex(quillstream.Error, "changed since it was loaded"):
                cache.sample(1)


class MeshTest(unittest.TestCase):
    def test_meshes_are_those_eval_builds(self):
        cases = [
            (3, {}, []),
            (7, {"strength": 2.0, "strength_type": "vertex"}, ["--strength", "2", "--strength-type", "vertex"]),
            (60, {"out": "repeat"}, ["--out", "repeat"]),
            (2, {"scene_fps": 60, "interpolate": True}, ["--scene-fps", "60", "--interpolate"]),
            (5, {"in_": "hold", "frame_offset": 10}, ["--in", "hold", "--frame-offset", "10"]),
            (4, {"viewport": True, "skip": 3, "vertex_mode": True}, ["--viewport", "--skip", "3", "--vertex-mode"]),
        ]
        for frame, settings, options in cases:
            with self.subTest(frame=frame, settings=settings):
                m = quillstream.mesh(WAVE, frame=frame, **settings)
                e = eval_json(WAVE, frame, *options)
                np.testing.assert_array_equal(m.vertices, np.array(e["verts"], np.float32).reshape(-1, 3))
                self.assertEqual((m.index, m.built, m.cache_time), (e["index"], e["built"], e["cacheTime"]))
                self.assertEqual((len(m.faces), len(m.uvs)), (e["numFaces"], e["numTVerts"]))
                self.assertEqual(list(m.valid) if m.valid else None, e["validity"])
        # A time before the cache (hidden) builds no sample.
        self.assertFalse(quillstream.mesh(WAVE, time=-4800).built)

    def test_settings_are_checked_as_eval_checks_options(self):
        cases = [
            ({"frame": 1, "strenght": 1.0}, "no setting 'strenght'"),
            ({"frame": 1, "strength": float("nan")}, "finite"),
            ({"frame": 1, "scene_fps": 0}, "scene_fps"),
            ({"frame": 1, "out": "loop"}, "one of hide, hold, repeat"),
            ({"frame": 1, "skip": 2}, "viewport=True"),
            ({"frame": 1, "interpolate": 1}, "True or False"),
            ({}, "time=TICKS or frame=F"),
            ({"time": 0, "frame": 0}, "time=TICKS or frame=F"),
            ({"frame": 2**40}, "outside the scene's time range"),
            ({"frame": 1, "strength": 10**400}, "finite number"),
            ({"frame": 1, "scene_fps": 2**70}, "scene_fps must be from 1"),
        ]
        for kwargs, message in cases:
            with self.subTest(kwargs=kwargs):
                with self.assertRaisesRegex(quillstream.Error, message):
                    quillstream.mesh(WAVE, **kwargs)

    def test_a_file_the_plug_in_cannot_load_raises(self):
        with tempfile.NamedTemporaryFile(dir=OUT, suffix=".hmf") as f:
            f.write(b"x" * 600)
            f.flush()
            with self.assertRaises(quillstream.Error):
                quillstream.mesh(f.name, frame=0)


class WriteTest(Folder):
    def test_vertices_alone_over_a_fixed_topology_store_it_once(self):
        verts, faces = grid(4)
        uvs = verts[:, :2] / 3
        motion = [verts + np.float32(i) for i in range(6)]
        n = quillstream.write(self.path(), (v for v in motion), faces=faces, uvs=uvs, fps=24,
                              steps=2, start_frame=-3,
                              info={"artist": "Ana", "mesh_name": "grid", "notes": "n" * 319})
        self.assertEqual(n, 6)
        with quillstream.open(self.path()) as cache:
            self.assertEqual((cache.fps, cache.steps, cache.start_frame, cache.frames), (24, 2, -3, 3))
            self.assertEqual((cache.info.artist, cache.info.mesh_name, cache.info.end_frame), ("Ana", "grid", -1))
            for i, v in enumerate(motion):
                s = cache.sample(i)
                np.testing.assert_array_equal(s.vertices, v)
                np.testing.assert_array_equal(s.faces, faces)
                np.testing.assert_array_equal(s.uv_faces, faces)
                np.testing.assert_array_equal(s.uvs[:, :2], uvs)
        # Faces, texture faces and texture vertices once; positions every sample.
        arrays = 6 * 16 * 12 + len(faces) * (20 + 12) + 16 * 12
        self.assertEqual(os.path.getsize(self.path()), FILE_BYTES + 6 * RECORD_BYTES + arrays)
        run_tool("check", self.path())

    def test_changing_topology_is_stored_when_it_changes(self):
        a_verts, a_faces = grid(3)
        b_verts, b_faces = grid(4)
        uv_faces = np.zeros_like(b_faces)
        uvs = np.array([[0, 0], [1, 0]], np.float64)
        samples = [(a_verts, a_faces), (a_verts * 2, a_faces), (b_verts, b_faces, uvs, uv_faces),
                   (b_verts, b_faces, uvs, uv_faces), (a_verts, a_faces)]
        quillstream.write(self.path(), iter(samples))
        with quillstream.open(self.path()) as cache:
            for i, given in enumerate(samples):
                s = cache[i]
                np.testing.assert_array_equal(s.vertices, given[0].astype(np.float32))
                np.testing.assert_array_equal(s.faces, given[1])
                self.assertEqual(len(s.uvs), 2 if len(given) > 2 else 0)
        stored = (2 * len(a_faces) * 20 + len(b_faces) * (20 + 12) + 2 * 12
                  + 3 * 9 * 12 + 2 * 16 * 12)
        self.assertEqual(os.path.getsize(self.path()), FILE_BYTES + 5 * RECORD_BYTES + stored)
        # What the plug-in builds from the written file is what was written.
        e = eval_json(self.path(), 2)
        np.testing.assert_array_equal(np.array(e["verts"], np.float32).reshape(-1, 3), b_verts)

    def test_refused_input_raises_and_leaves_no_file(self):
        verts, faces = grid(3)
        nan = verts.copy()
        nan[4, 1] = np.nan
        cases = [
            ("int vertices", [verts.astype(np.int32)], {"faces": faces}, "real numbers"),
            ("text vertices", [np.array([["a", "b", "c"]])], {}, "real numbers"),
            ("ragged vertices", [[[0.0, 1.0, 2.0], [1.0]]], {}, "vertices"),
            ("two columns", [verts[:, :2]], {"faces": faces}, r"shape \(N, 3\)"),
            ("float faces", [verts], {"faces": faces.astype(np.float32)}, "integers"),
            ("NaN", [verts, nan], {"faces": faces}, "sample 1 vertices row 4 is not a finite"),
            ("float64 overflow", [verts * 1e300], {}, "not a finite"),
            ("face past the vertices", [verts[:5]], {"faces": faces}, "faces name vertex 8 of its 5"),
            ("negative index", [verts], {"faces": -faces}, "index -1"),
            ("uv faces without uvs", [verts], {"faces": faces, "uv_faces": faces}, "no uvs"),
            ("uvs not one per vertex", [verts], {"faces": faces, "uvs": verts[:3]}, "give uv_faces"),
            ("uv face past the uvs", [verts], {"faces": faces, "uvs": verts[:3], "uv_faces": faces}, "uv_faces name uv 8 of its 3"),
            ("short tuple", [(verts,)], {}, "tuple of 1"),
            ("no samples", [], {}, "no samples"),
            ("part of a frame", [verts] * 3, {"steps": 2}, "whole frames of 2 steps"),
            ("fps", [verts], {"fps": 0}, "fps must be from 1 to 960"),
            ("steps", [verts], {"steps": 121}, "steps must be"),
            ("text too long", [verts], {"info": {"artist": "é" * 16}}, "31 bytes"),
            ("NUL in a text", [verts], {"info": {"artist": "a\x00b"}}, "NUL"),
            ("lone surrogate", [verts], {"info": {"notes": "a\udc80"}}, "surrogate"),
            ("unknown text", [verts], {"info": {"autor": "x"}}, "no text 'autor'"),
            ("the reserved end frame", [verts] * 2, {"start_frame": 2147483646}, "last frame"),
        ]
        for name, samples, kwargs, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(quillstream.Error, message):
                    quillstream.write(self.path(), samples, **kwargs)
                self.assertFolderHolds()

    def test_a_cache_open_for_reading_is_not_written_over(self):
        verts, faces = grid(3)
        quillstream.write(self.path(), [verts], faces=faces)
        os.link(self.path(), self.path("link.hmf"))
        with open(self.path(), "rb") as f:
            before = f.read()
        with quillstream.open(self.path()) as cache:
            for name in ("out.hmf", "link.hmf", "./out.hmf"):
                with self.subTest(name):
                    with self.assertRaisesRegex(quillstream.Error, "open for reading"):
                        quillstream.write(os.path.join(self.dir, name), [verts * 2], faces=faces)
            self.assertEqual(cache.sample(0).vertices.tolist(), verts.tolist())
        with open(self.path(), "rb") as f:
            self.assertEqual(f.read(), before)
        # Once closed, the name is free again.
        quillstream.write(self.path(), [verts * 2], faces=faces)

    def test_a_failing_stream_keeps_the_file_it_would_replace(self):
        verts, faces = grid(3)
        quillstream.write(self.path(), [verts], faces=faces)
        with open(self.path(), "rb") as f:
            before = f.read()

        def stream():
            yield verts
            raise KeyboardInterrupt

        with self.assertRaises(KeyboardInterrupt):
            quillstream.write(self.path(), stream(), faces=faces)
        with open(self.path(), "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertFolderHolds("out.hmf")
        os.mkdir(self.path("folder.hmf"))
        with self.assertRaisesRegex(quillstream.Error, "not a regular file"):
            quillstream.write(self.path("folder.hmf"), [verts])

    def test_names_as_long_as_the_system_takes_are_written(self):
        """Before: a 254-byte name failed, its temporary name grown past the 255-byte limit."""
        verts, faces = grid(3)
        for name in ("a" * 250 + ".hmf", "é" * 125 + ".hmf"):
            with self.subTest(len(name.encode())):
                quillstream.write(self.path(name), [verts], faces=faces)
                with quillstream.open(self.path(name)) as cache:
                    self.assertEqual(len(cache), 1)
                os.remove(self.path(name))
        self.assertFolderHolds()


class NumpyTest(unittest.TestCase):
    def test_the_module_never_changes_what_import_numpy_means(self):
        module_dir = os.path.dirname(quillstream.__file__)
        script = ("import sys\n"
                  "try:\n    import numpy\nexcept ImportError:\n    numpy = None\n"
                  "before = numpy and numpy.__file__\n"
                  "try:\n    import quillstream\nexcept ImportError as e:\n"
                  "    assert numpy is None and 'needs NumPy' in str(e), e\n"
                  "    assert 'numpy' not in sys.modules\n"
                  "else:\n    import numpy\n    assert numpy.__file__ == before, (numpy.__file__, before)\n")
        # This Python with the module alone on its path: with its own NumPy or with none.
        env = {"PATH": os.environ["PATH"], "PYTHONPATH": module_dir}
        subprocess.run([sys.executable, "-c", script], env=env, check=True)


class HelpTest(unittest.TestCase):
    def test_help_describes_every_function(self):
        text = pydoc.render_doc(quillstream, renderer=pydoc.plaintext)
        for words in ("open(path) -> Cache", "mesh(path, *, time=None", "write(path, samples",
                      "class Error", "sample(index, *, out=None", "Player(path, **settings)",
                      "vertices(*, time=None, frame=None, out=None)", "TICKS_PER_SECOND"):
            self.assertIn(words, text)


if __name__ == "__main__":
    unittest.main()
