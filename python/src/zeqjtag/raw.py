"""The 26 entry points of libzeqjtag, one to one, typed for ctypes.

Importing this module loads the library; every other part of the package
goes through it. Which file is loaded:

- ``ZEQJTAG_LIBRARY``, when set, names the file (a build tree's
  ``bin/libzeqjtag.so.1``, another adapter library, a test stand-in);
- otherwise, on Windows, ``ZEQJTAG.DLL`` beside the program
  (``sys.executable``), by its full path, never by the bare name;
- otherwise the SONAME ``libzeqjtag.so.1``, found by the platform's search
  (``LD_LIBRARY_PATH``, then the system's library folders).

Loading is all-or-nothing: a missing file, or a file without all 26 names,
raises ``ImportError`` naming the file and the missing names.

Each function takes the C arguments of ``zeqjtag.h`` and returns the status
(0 = success). Out-values go through ``ctypes.byref``; buffers are ctypes
arrays, sized from the constants of :mod:`zeqjtag._contract` (for instance
``create_string_buffer(DEVICE_NAME_BUFFER_SIZE)``). Nothing here checks
arguments: this layer passes whatever it is given, null pointers included.
"""

from __future__ import annotations

import ctypes
import os
import sys
from ctypes import POINTER, c_char, c_char_p, c_int32, c_uint8, c_uint32
from typing import Any, Callable

from ._contract import ENTRY_POINTS

__all__ = ["TGpioPins", "Library", "default_library_path", "library", *ENTRY_POINTS]

STATUS = c_uint32
BOOL = c_uint32
HANDLE = c_int32


class TGpioPins(ctypes.Structure):
    """The four pins of one bank, pin 1 first: 32-bit booleans."""

    _fields_ = [("Pin1", BOOL), ("Pin2", BOOL), ("Pin3", BOOL), ("Pin4", BOOL)]


_BYTES = POINTER(c_uint8)
_U32_OUT = POINTER(c_uint32)
_I32_OUT = POINTER(c_int32)
_PINS = POINTER(TGpioPins)

# Argument types in the header's order of parameters.
_ARGTYPES: dict[str, list[Any]] = {
    "JTAG_GetNumDevices": [_I32_OUT],
    "JTAG_GetDeviceNameLocID": [c_uint32, POINTER(c_char), c_uint32, _I32_OUT],
    "JTAG_Open": [POINTER(HANDLE)],
    "JTAG_OpenEx": [c_char_p, c_int32, POINTER(HANDLE)],
    "JTAG_Close": [HANDLE],
    "JTAG_InitDevice": [HANDLE, c_uint32],
    "JTAG_GetClock": [c_uint32, _I32_OUT],
    "JTAG_SetClock": [HANDLE, c_uint32, _I32_OUT],
    "JTAG_SetLoopback": [HANDLE, BOOL],
    "JTAG_GetGPIOs": [HANDLE, BOOL, _PINS, BOOL, _PINS],
    "JTAG_SetGPIOs": [HANDLE, BOOL, _PINS, BOOL, _PINS],
    "JTAG_Write": [HANDLE, BOOL, c_uint32, _BYTES, c_uint32, c_uint32],
    "JTAG_Read": [HANDLE, BOOL, c_uint32, _BYTES, _U32_OUT, c_uint32],
    "JTAG_WriteRead": [HANDLE, BOOL, c_uint32, _BYTES, c_uint32, _BYTES, _U32_OUT, c_uint32],
    "JTAG_GenerateClockPulses": [HANDLE, c_uint32],
    "JTAG_ClearCmdSequence": [],
    "JTAG_ClearDeviceCmdSequence": [HANDLE],
    "JTAG_AddWriteCmd": [BOOL, c_uint32, _BYTES, c_uint32, c_uint32],
    "JTAG_AddDeviceWriteCmd": [HANDLE, BOOL, c_uint32, _BYTES, c_uint32, c_uint32],
    "JTAG_AddReadCmd": [BOOL, c_uint32, c_uint32],
    "JTAG_AddDeviceReadCmd": [HANDLE, BOOL, c_uint32, c_uint32],
    "JTAG_AddWriteReadCmd": [BOOL, c_uint32, _BYTES, c_uint32, c_uint32],
    "JTAG_AddDeviceWriteReadCmd": [HANDLE, BOOL, c_uint32, _BYTES, c_uint32, c_uint32],
    "JTAG_ExecuteCmdSequence": [HANDLE, _BYTES, _U32_OUT],
    "JTAG_GetDllVersion": [POINTER(c_char), c_uint32],
    "JTAG_GetErrorCodeString": [c_char_p, STATUS, POINTER(c_char), c_uint32],
}
assert tuple(_ARGTYPES) == ENTRY_POINTS


def default_library_path() -> str:
    """The file :data:`library` loads: ``ZEQJTAG_LIBRARY``, or the platform's default."""
    named = os.environ.get("ZEQJTAG_LIBRARY")
    if named:
        return named
    if sys.platform == "win32":
        program_folder = os.path.dirname(os.path.abspath(sys.executable))
        return os.path.join(program_folder, "ZEQJTAG.DLL")
    return "libzeqjtag.so.1"


class Library:
    """One loaded adapter library with its 26 entry points as typed attributes."""

    def __init__(self, path: str | None = None) -> None:
        self.path = path or default_library_path()
        # 32-bit Windows libraries export stdcall functions; elsewhere there is one convention.
        stdcall = sys.platform == "win32" and ctypes.sizeof(ctypes.c_void_p) == 4
        loader: Callable[[str], Any] = ctypes.WinDLL if stdcall else ctypes.CDLL  # type: ignore[attr-defined]
        try:
            handle = loader(self.path)
        except OSError as error:
            raise ImportError(f"zeqjtag: cannot load the adapter library {self.path}: {error}") from None
        missing = [name for name in ENTRY_POINTS if not hasattr(handle, name)]
        if missing:
            raise ImportError(
                f"zeqjtag: {self.path} is not a complete adapter library; "
                f"missing {len(missing)} of {len(ENTRY_POINTS)} entry points: {', '.join(missing)}"
            )
        self.handle = handle
        for name in ENTRY_POINTS:
            function = getattr(handle, name)
            function.argtypes = _ARGTYPES[name]
            function.restype = STATUS
            setattr(self, name, function)


library = Library()

JTAG_GetNumDevices = library.JTAG_GetNumDevices
JTAG_GetDeviceNameLocID = library.JTAG_GetDeviceNameLocID
JTAG_Open = library.JTAG_Open
JTAG_OpenEx = library.JTAG_OpenEx
JTAG_Close = library.JTAG_Close
JTAG_InitDevice = library.JTAG_InitDevice
JTAG_GetClock = library.JTAG_GetClock
JTAG_SetClock = library.JTAG_SetClock
JTAG_SetLoopback = library.JTAG_SetLoopback
JTAG_GetGPIOs = library.JTAG_GetGPIOs
JTAG_SetGPIOs = library.JTAG_SetGPIOs
JTAG_Write = library.JTAG_Write
JTAG_Read = library.JTAG_Read
JTAG_WriteRead = library.JTAG_WriteRead
JTAG_GenerateClockPulses = library.JTAG_GenerateClockPulses
JTAG_ClearCmdSequence = library.JTAG_ClearCmdSequence
JTAG_ClearDeviceCmdSequence = library.JTAG_ClearDeviceCmdSequence
JTAG_AddWriteCmd = library.JTAG_AddWriteCmd
JTAG_AddDeviceWriteCmd = library.JTAG_AddDeviceWriteCmd
JTAG_AddReadCmd = library.JTAG_AddReadCmd
JTAG_AddDeviceReadCmd = library.JTAG_AddDeviceReadCmd
JTAG_AddWriteReadCmd = library.JTAG_AddWriteReadCmd
JTAG_AddDeviceWriteReadCmd = library.JTAG_AddDeviceWriteReadCmd
JTAG_ExecuteCmdSequence = library.JTAG_ExecuteCmdSequence
JTAG_GetDllVersion = library.JTAG_GetDllVersion
JTAG_GetErrorCodeString = library.JTAG_GetErrorCodeString
