"""libzeqjtag-tools: the project's SVF player and BSDL reader, reached through
their C ABI so that Python plays and reads exactly as the ``zeqjtag`` command
does (one implementation, no second parser here).

Which file is loaded, on first use:

- ``ZEQJTAG_TOOLS_LIBRARY``, when set, names the file;
- otherwise ``libzeqjtag-tools.so`` beside the adapter library when that was
  named by a path (a build tree's ``bin/``);
- otherwise the installed one, ``/usr/lib/<multiarch>/zeqjtag/libzeqjtag-tools.so``
  (Debian's zeqjtag-tools package).

The player drives the adapter through the entry points of the library
:mod:`zeqjtag.raw` loaded, looked up by name, so it plays onto a vendor's
library too.
"""

from __future__ import annotations

import ctypes
import json
import os
import sysconfig
import threading
from ctypes import POINTER, c_char_p, c_int, c_int32, c_uint32, c_void_p
from typing import Any, Optional

from . import raw
from ._contract import ENTRY_POINTS

_EXTENSION = ("ZEQX_TmsSequence", "ZEQX_Scan")
_RESOLVE = ctypes.CFUNCTYPE(c_void_p, c_char_p)
_NAME = "libzeqjtag-tools.so"


def _candidates() -> list[str]:
    named = os.environ.get("ZEQJTAG_TOOLS_LIBRARY")
    if named:
        return [named]
    found = []
    adapter_library = raw.library.path
    if os.path.dirname(adapter_library):
        found.append(os.path.join(os.path.dirname(os.path.abspath(adapter_library)), _NAME))
    multiarch = sysconfig.get_config_var("MULTIARCH")
    if multiarch:
        found.append(os.path.join("/usr/lib", multiarch, "zeqjtag", _NAME))
    found.append(os.path.join("/usr/lib/zeqjtag", _NAME))
    return found


class _Tools:
    def __init__(self) -> None:
        tried = []
        for path in _candidates():
            try:
                self.library = ctypes.CDLL(path)
                self.path = path
                break
            except OSError as error:
                tried.append(f"{path} ({error})")
        else:
            raise ImportError("zeqjtag: the SVF and BSDL tools library cannot be loaded: " + "; ".join(tried))
        self.library.ZEQT_Bind.argtypes = [_RESOLVE]
        self.library.ZEQT_PlaySvf.argtypes = [c_int32, c_char_p, c_uint32, c_int, c_int, POINTER(c_void_p)]
        self.library.ZEQT_ReadBsdl.argtypes = [c_char_p, c_char_p, POINTER(c_void_p)]
        self.library.ZEQT_Free.argtypes = [c_void_p]
        for name in ("ZEQT_Bind", "ZEQT_PlaySvf", "ZEQT_ReadBsdl"):
            getattr(self.library, name).restype = c_int
        self.library.ZEQT_Free.restype = None
        # Kept alive as long as the library may call it.
        self._resolve = _RESOLVE(self._address)
        if self.library.ZEQT_Bind(self._resolve) != 0:
            raise ImportError(f"zeqjtag: {self.path} could not take the adapter library's entry points")

    @staticmethod
    def _address(name: bytes) -> Optional[int]:
        text = name.decode("ascii", "replace")
        if text not in ENTRY_POINTS and text not in _EXTENSION:
            return None
        try:
            return ctypes.cast(getattr(raw.library.handle, text), c_void_p).value
        except AttributeError:
            return None

    def call(self, name: str, *arguments: Any) -> tuple[int, dict]:
        report = c_void_p()
        outcome = getattr(self.library, name)(*arguments, ctypes.byref(report))
        if not report.value:
            raise MemoryError(f"zeqjtag: {name} could not make its report")
        try:
            text = ctypes.string_at(report.value).decode("utf-8", "replace")
        finally:
            self.library.ZEQT_Free(report)
        return outcome, json.loads(text)


_lock = threading.Lock()
_tools: Optional[_Tools] = None


def call(name: str, *arguments: Any) -> tuple[int, dict]:
    """Calls ``ZEQT_<name>``, loading the library first; (outcome, report)."""
    global _tools
    with _lock:
        if _tools is None:
            _tools = _Tools()
        return _tools.call("ZEQT_" + name, *arguments)


def encoded_path(path: "os.PathLike[str] | str") -> bytes:
    return os.fsencode(os.fspath(path))
