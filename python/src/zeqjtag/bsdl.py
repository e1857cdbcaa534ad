"""BSDL files read: :func:`parse`, the part as ``zeqjtag bsdl --json`` gives
it (the same reader, in libzeqjtag-tools: see :mod:`zeqjtag._tools`).

The part is a dict: ``entity``, ``package`` (the package map chosen),
``package_maps``, ``instruction_length``, ``instructions`` (name to its
opcodes, MSB first as in the file, with X), ``private_instructions``,
``instruction_capture``, ``idcode_register`` and ``usercode_register`` (32
characters, MSB first, with X; or None), ``tap``, ``registers``,
``boundary_length``, ``boundary`` (each cell: ``cell``, ``type``, ``port``,
``function``, ``safe``, ``control_cell``, ``disable_value``,
``disable_result``) and ``ports`` (port to ``direction``, ``pins``,
``input_cell``, ``output_cell``, ``control_cell``).
"""

from __future__ import annotations

import os
from typing import Any, Optional, Union

from . import _tools

__all__ = ["BsdlError", "parse"]


class BsdlError(ValueError):
    """The file cannot be read as BSDL: ``file``, ``line`` (0 when the fault
    is the file's as a whole) and ``message``; ``str()`` is ``FILE:LINE: message``."""

    def __init__(self, file: str, line: int, message: str, text: str) -> None:
        self.file, self.line, self.message = file, line, message
        super().__init__(text)


def parse(path: Union[str, "os.PathLike[str]"], package: Optional[str] = None) -> dict[str, Any]:
    """The part the BSDL file at ``path`` describes; ``package`` chooses one of
    its package maps by name (any case). Raises :class:`BsdlError`, or
    ``OSError`` when the file cannot be opened."""
    shown = os.fspath(path)
    outcome, report = _tools.call("ReadBsdl", _tools.encoded_path(path),
                                  None if package is None else package.encode("utf-8"))
    error = report.get("error")
    if error == "bsdl":
        raise BsdlError(report["file"], report["line"], report["message"], report["text"])
    if error == "file":
        raise OSError(report["message"])
    if error is not None or outcome != 0:
        raise RuntimeError(f"{shown}: {report.get('message', 'the reader failed')}")
    return report
