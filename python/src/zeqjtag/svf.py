"""SVF files played onto an adapter: :meth:`zeqjtag.Adapter.svf`.

The file is read and checked whole before anything reaches the adapter; a
fault in it raises :class:`SvfSyntaxError` and plays nothing. A TDO check that
fails stops the play at its own statement (unless ``keep_going``) and raises
:class:`SvfMismatch`. The player is the ``zeqjtag svf`` command's own, in
libzeqjtag-tools (see :mod:`zeqjtag._tools`).
"""

from __future__ import annotations

import os
import tempfile
from typing import TYPE_CHECKING, NamedTuple, Optional, Union

from . import _tools
from ._core import PIN_NAMES, Error

if TYPE_CHECKING:
    from ._core import Adapter

__all__ = ["Mismatch", "SvfMismatch", "SvfSummary", "SvfSyntaxError", "play"]

Source = Union[str, bytes, "os.PathLike[str]"]


class Mismatch(NamedTuple):
    """One failed TDO check: its line, ``"SIR"`` or ``"SDR"``, the whole
    scan's length (padding included), and want, read and mask as hex."""

    line: int
    statement: str
    bits: int
    want: str
    read: str
    mask: str


class SvfSummary(NamedTuple):
    """What a play did; ``stopped`` when it stopped at a mismatch."""

    statements: int
    scans: int
    bits: int
    checks: int
    seconds: float
    stopped: bool
    mismatches: tuple[Mismatch, ...]


class SvfSyntaxError(ValueError):
    """The file is wrong at ``line``, ``column`` (1-based); nothing was played."""

    def __init__(self, file: str, line: int, column: int, message: str) -> None:
        self.file, self.line, self.column, self.message = file, line, column, message
        super().__init__(f"{file}:{line}:{column}: {message}")


class SvfMismatch(Error):
    """A TDO check failed: ``line``, ``want``, ``read`` and ``mask`` of the
    first failure, every failure in ``summary.mismatches``."""

    def __init__(self, file: str, summary: SvfSummary) -> None:  # pylint: disable=super-init-not-called
        first = summary.mismatches[0]
        self.file, self.summary = file, summary
        self.line, self.statement, self.bits = first.line, first.statement, first.bits
        self.want, self.read, self.mask = first.want, first.read, first.mask
        self.entry_point, self.status, self.name, self.message, self.reason = "svf", 0, "", "", ""
        more = len(summary.mismatches) - 1
        Exception.__init__(
            self,
            f"{file}:{first.line}: TDO mismatch in {first.statement} ({first.bits} bits): "
            f"want {first.want}, read {first.read}, mask {first.mask}"
            + (f"; {more} more" if more else ""),
        )


def _summary(report: dict) -> SvfSummary:
    return SvfSummary(report["statements"], report["scans"], report["bits"], report["checks"],
                      report["seconds"], report["stopped"],
                      tuple(Mismatch(**mismatch) for mismatch in report["mismatches"]))


def play(adapter: "Adapter", source: Source, keep_going: bool = False, trst: Optional[str] = None,
         divisor: int = 5) -> SvfSummary:
    """See :meth:`zeqjtag.Adapter.svf`."""
    if trst is not None and trst not in PIN_NAMES:
        raise ValueError(f"trst names one of {', '.join(PIN_NAMES)}, not {trst!r}")
    pin = -1 if trst is None else PIN_NAMES.index(trst)
    if isinstance(source, (bytes, os.PathLike)) or (isinstance(source, str) and "\n" not in source
                                                     and ";" not in source):
        if isinstance(source, bytes):
            return _play_text(adapter, source, keep_going, pin, divisor)
        return _play_file(adapter, source, os.fspath(source), keep_going, pin, divisor)
    if not isinstance(source, str):
        raise TypeError(f"an SVF file is a path, a text or bytes, not {type(source).__name__}")
    return _play_text(adapter, source.encode("utf-8"), keep_going, pin, divisor)


def _play_text(adapter: "Adapter", text: bytes, keep_going: bool, pin: int, divisor: int) -> SvfSummary:
    # The player reads a file twice (check, then play): the text goes into one.
    with tempfile.TemporaryDirectory(prefix="zeqjtag-svf-") as folder:
        path = os.path.join(folder, "text.svf")
        with open(path, "wb") as file:
            file.write(text)
        return _play_file(adapter, path, "<text>", keep_going, pin, divisor)


def _play_file(adapter: "Adapter", path: Source, shown: str, keep_going: bool, pin: int,
               divisor: int) -> SvfSummary:
    outcome, report = _tools.call("PlaySvf", adapter.handle, _tools.encoded_path(path), divisor, pin,
                                  1 if keep_going else 0)
    error = report.get("error")
    if error == "syntax":
        raise SvfSyntaxError(shown, report["line"], report["column"], report["message"])
    if error == "library":
        raise Error(report["entry_point"], report["status"], reason=f"{shown}:{report['line']}")
    if error is not None:
        raise (ValueError if outcome == 2 else RuntimeError)(f"{shown}: {report['message']}")
    summary = _summary(report)
    if summary.mismatches:
        raise SvfMismatch(shown, summary)
    return summary
