"""ZW4402D JTAG adapters from Python, over libzeqjtag's 26 entry points.

>>> import zeqjtag
>>> with zeqjtag.open(name="ZW4402D B") as jtag:
...     jtag.init(openocd=True)
...     jtag.chain()                      # the devices, nearest TDO first
...     jtag.idcode(device=3)             # 0x0362D093, the others in BYPASS
...     jtag.ir("0x2:6", device=3)        # the Artix-7's USER1 alone
...     jtag.dr(zeqjtag.Bits(0x5A, 32), device=3)
...     jtag.svf("erase.svf")              # SVF played, checked first
>>> zeqjtag.bsdl.parse("xc7a35t.bsd")["instructions"]["IDCODE"]

Two layers: :mod:`zeqjtag.raw`, the entry points one to one through ctypes;
and this module: :func:`adapters`, :func:`open` giving an :class:`Adapter`
(``open()`` is the first adapter listed, never silently the next one),
:class:`Bits` for scan data (bit 0 first on the wire; see
:mod:`zeqjtag.bits`), :meth:`Adapter.chain` giving :class:`Device` entries,
:class:`Error` for a refused call, with the library's own reason.

``ValueError`` is raised before anything reaches the library, for a bad
argument and for a call the adapter's state makes meaningless: a
``dr(device=N)`` without device N's instruction loaded (see
:class:`Adapter`). :class:`ChainError` when the chain cannot be read or its
instruction-register lengths are not decided. Importing loads the library
(see :mod:`zeqjtag.raw` for which file), or raises ``ImportError``.

Simulated adapters, chains and remote_bitbang targets come from the file
``ZEQJTAG_SIM_CONFIG`` names: see ``man 5 zeqjtag-config``; the parts
database that :meth:`Adapter.chain` identifies devices by: ``man 5
zeqjtag-parts``.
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
from . import bsdl
from .bscan import BscanDevice
from .chain import Chain, ChainError, Device
from .svf import SvfMismatch, SvfSummary, SvfSyntaxError

# Tracebacks name them where users find them.
Error.__module__ = ChainError.__module__ = SvfMismatch.__module__ = SvfSyntaxError.__module__ = "zeqjtag"

__all__ = [
    "PIN_NAMES",
    "STATUS_NAMES",
    "Adapter",
    "AdapterInfo",
    "Bits",
    "BscanDevice",
    "Chain",
    "ChainError",
    "Device",
    "Error",
    "Sequence",
    "SvfMismatch",
    "SvfSummary",
    "SvfSyntaxError",
    "TapState",
    "adapters",
    "bsdl",
    "frequency",
    "message",
    "open",
    "status_name",
    "version",
]
