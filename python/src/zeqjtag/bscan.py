"""Boundary scan on one device of the chain: :meth:`zeqjtag.Adapter.device`.

>>> u1 = jtag.device(1, bsdl="u1.bsd")
>>> u2 = jtag.device(2, bsdl="u2.bsd")
>>> u1.extest({"PA0": 1, "PA1": None})   # PA1 released (z); the rest at safe values
>>> u2.sample()["IO5"]
1
>>> u1.release()                         # back to BYPASS

The same boundary scan as ``zeqjtag bscan`` (the room of libzeqjtag-tools,
see :mod:`zeqjtag._tools`): the device's instructions by the opcodes of its
BSDL file, every other device in BYPASS by its instruction-register length.
A device in EXTEST keeps driving while others sample, until
:meth:`BscanDevice.release`. EXTEST takes the device's pins away from its
own logic.
"""

from __future__ import annotations

import json
import os
from typing import TYPE_CHECKING, Mapping, Optional, Union

from . import _tools
from ._core import Error

if TYPE_CHECKING:
    from ._core import Adapter

__all__ = ["BscanDevice"]

Level = Optional[int]


class BscanDevice:
    """Device ``position`` (1 nearest TDO) of an adapter's chain, read from its BSDL file."""

    def __init__(self, adapter: "Adapter", position: int, bsdl: Union[str, "os.PathLike[str]"],
                 package: Optional[str], part: dict) -> None:
        self.adapter, self.position, self.bsdl, self.package = adapter, position, os.fspath(bsdl), package
        self.part = part
        """The part as :func:`zeqjtag.bsdl.parse` gives it."""

    def __repr__(self) -> str:
        return f"<zeqjtag.BscanDevice {self.part['entity']} device {self.position}>"

    def _request(self, action: str, **more: object) -> dict:
        adapter = self.adapter
        handle = adapter._open_handle()
        request = {"ir_lengths": adapter._bscan_lengths(), "device": self.position, "bsdl": self.bsdl,
                   "package": self.package, "action": action, "reload": adapter._bscan_stale, **more}
        outcome, report = _tools.call("Bscan", handle, json.dumps(request).encode("utf-8"))
        adapter._forget("boundary scan loaded its instructions since")
        adapter._bscan_stale = outcome != 0
        error = report.get("error")
        if error == "library":
            raise Error(report["entry_point"], report["status"], reason=f"bscan {action} on device {self.position}")
        if error == "file":
            raise OSError(report["message"])
        if error is not None:
            raise ValueError(f"bscan {action} on device {self.position}: {report.get('text', report['message'])}")
        return report

    def sample(self) -> dict[str, int]:
        """SAMPLE: every port that has a level, by name, 0 or 1."""
        return {port["name"]: port["value"] for port in self._request("sample")["ports"]}

    def extest(self, levels: Mapping[str, Level]) -> None:
        """EXTEST: PRELOAD the safe values with ``levels`` (port or package pin
        to 0, 1, or ``None`` for released), then drive them. Raises
        ``ValueError`` for a port that cannot drive."""
        drives = {}
        for port, level in levels.items():
            if level not in (0, 1, None) or isinstance(level, float):
                raise ValueError(f"{port} is driven to 0, 1 or None (released), not {level!r}")
            drives[port] = "z" if level is None else str(int(level))
        self._request("extest", drives=drives)

    def release(self) -> None:
        """The device back to BYPASS."""
        self._request("release")
