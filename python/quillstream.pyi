# Type stub of the quillstream extension module.
from os import PathLike
from types import TracebackType
from typing import Any, Iterable, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, PathLike[str]]
_Float32 = npt.NDArray[np.float32]
_Int32 = npt.NDArray[np.int32]
_Sample = Union[npt.ArrayLike, Tuple[Any, ...]]

TICKS_PER_SECOND: int

class Error(Exception):
    """Raised for every failure, with the reader's, the writer's or the plug-in's message."""

class IndexOutOfRange(Error, IndexError):
    """An index outside what it indexes."""

class Summary:
    """The values of `quillstream info --json`; None where unknown."""
    frames: str
    size: str
    version: str
    mesh_name: str
    artist: str
    project: str
    notes: str
    valid: bool
    format_version: Optional[int]
    reader_version: Optional[int]
    multi_file: Optional[bool]
    start_frame: Optional[int]
    end_frame: Optional[int]
    fps: Optional[int]
    steps: Optional[int]
    samples: Optional[int]
    bytes: int
    def to_dict(self) -> dict[str, Any]: ...

class Sample:
    # None for an array sample() was not asked for.
    vertices: Optional[_Float32]
    faces: Optional[_Int32]
    uvs: Optional[_Float32]
    uv_faces: Optional[_Int32]
    bounds: _Float32
    index: int
    time: int
    frame: float

class Mesh:
    vertices: _Float32
    faces: _Int32
    uvs: _Float32
    uv_faces: _Int32
    bounds: _Float32
    scene_time: int
    cache_time: int
    index: int
    built: bool
    valid: Optional[Tuple[int, int]]

class Cache:
    @property
    def path(self) -> str: ...
    @property
    def info(self) -> Summary: ...
    @property
    def frames(self) -> int: ...
    @property
    def fps(self) -> int: ...
    @property
    def steps(self) -> int: ...
    @property
    def start_frame(self) -> int: ...
    @property
    def multi_file(self) -> bool: ...
    @property
    def sample_count(self) -> int: ...
    @property
    def sample_times(self) -> npt.NDArray[np.int64]: ...
    @property
    def closed(self) -> bool: ...
    def sample(
        self,
        index: int,
        *,
        out: Optional[_Float32] = None,
        vertices_only: bool = False,
        arrays: Optional[Iterable[str]] = None,
    ) -> Sample: ...
    def close(self) -> None: ...
    def __len__(self) -> int: ...
    def __getitem__(self, index: int) -> Sample: ...
    def __enter__(self) -> Cache: ...
    def __exit__(
        self,
        exc_type: Optional[type[BaseException]],
        exc: Optional[BaseException],
        tb: Optional[TracebackType],
    ) -> None: ...

class Player:
    def __init__(self, path: _Path, **settings: Any) -> None: ...
    @property
    def path(self) -> str: ...
    @property
    def scene_fps(self) -> int: ...
    @property
    def closed(self) -> bool: ...
    @property
    def faces_changed(self) -> bool: ...
    def mesh(self, *, time: Optional[int] = None, frame: Optional[int] = None) -> Mesh: ...
    def vertices(
        self,
        *,
        time: Optional[int] = None,
        frame: Optional[int] = None,
        out: Optional[_Float32] = None,
    ) -> _Float32: ...
    def reload(self) -> None: ...
    def close(self) -> None: ...
    def __enter__(self) -> Player: ...
    def __exit__(
        self,
        exc_type: Optional[type[BaseException]],
        exc: Optional[BaseException],
        tb: Optional[TracebackType],
    ) -> None: ...

def open(path: _Path) -> Cache: ...
def summarise(path: _Path) -> Summary: ...
def mesh(
    path: _Path, *, time: Optional[int] = None, frame: Optional[int] = None, **settings: Any
) -> Mesh: ...
def write(
    path: _Path,
    samples: Iterable[_Sample],
    *,
    fps: int = 30,
    steps: int = 1,
    start_frame: int = 0,
    faces: Optional[npt.ArrayLike] = None,
    uvs: Optional[npt.ArrayLike] = None,
    uv_faces: Optional[npt.ArrayLike] = None,
    info: Optional[dict[str, str]] = None,
) -> int: ...
