"""ZW4402D JTAG adapters from Python, over libzeqjtag's 26 entry points.

>>> import zeqjtag
>>> with zeqjtag.open() as jtag:
...     jtag.init()
...     jtag.dr(zeqjtag.Bits(0x5A, 8))

Two layers: :mod:`zeqjtag.raw`, the entry points one to one through ctypes;
and this module: :func:`adapters`, :func:`open` giving an :class:`Adapter`,
:class:`Bits` for scan data (bit 0 first on the wire; see
:mod:`zeqjtag.bits`), :class:`Error` for a refused call. A bad argument
raises ``ValueError`` before anything reaches the library. Importing loads
the library (see :mod:`zeqjtag.raw` for which file), or raises ``ImportError``.
"""

from ._contract import STATUS_NAMES, TapState, status_name
from ._core import (
    PIN_NAMES,
    Adapter,
    AdapterInfo,
    Error,
    Sequence,
    adapters,
    frequency,
    message,
    open,
    version,
)
from .bits import Bits

__all__ = [
    "PIN_NAMES",
    "STATUS_NAMES",
    "Adapter",
    "AdapterInfo",
    "Bits",
    "Error",
    "Sequence",
    "TapState",
    "adapters",
    "frequency",
    "message",
    "open",
    "status_name",
    "version",
]
