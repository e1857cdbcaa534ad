"""The Pythonic layer over :mod:`zeqjtag.raw`: adapters, scans, pins, sequences.

Arguments are checked before anything reaches the library: a bad one raises
``ValueError``, and so does a call that the adapter's state makes
meaningless (a ``dr(device=N)`` without device N's instruction loaded). A call
the library refuses raises :class:`Error`, with what the library wrote on
standard error during that call as its ``reason``.
"""

from __future__ import annotations

import ctypes
import os
import sys
import tempfile
import threading
import time
from ctypes import byref, c_int32, c_uint8, c_uint32
from typing import TYPE_CHECKING, NamedTuple, Optional, Union

from . import raw
from ._contract import (
    DEVICE_NAME_BUFFER_SIZE,
    DLL_VERSION_BUFFER_SIZE,
    ERROR_MESSAGE_BUFFER_SIZE,
    EXECUTE_BUFFER_SIZE,
    FALSE,
    MAX_CLOCK_DIVISOR,
    MAX_CLOCK_PULSES,
    MAX_SCAN_BITS,
    MAX_SCAN_BYTES,
    MIN_CLOCK_PULSES,
    MIN_SCAN_BITS,
    STATUS_CODES,
    TRUE,
    TapState,
    bytes_for_bits,
    status_name,
)
from .bits import Bits, to_bits

if TYPE_CHECKING:
    from .bscan import BscanDevice
    from .chain import Chain
    from .svf import SvfSummary

# The library serves at most ten adapters; a larger count is not believed.
MAX_ADAPTERS = 10
# The pins of the two banks by name, as the configuration file names them.
PIN_NAMES = tuple(f"{bank}{pin}" for bank in ("lower", "upper") for pin in range(1, 5))
# What the console's clock divisor field starts with.
DEFAULT_CLOCK_DIVISOR = 5
# The OpenOCD initialisation's pause between initialising and releasing TRST.
_TRST_SETTLE_SECONDS = 0.05

BitsArgument = Union[Bits, str, int, None]
# The end states by the command line's names and by the console's.
STATE_NAMES = {
    "reset": TapState.TEST_LOGIC_RESET, "Test-Logic-Reset": TapState.TEST_LOGIC_RESET,
    "idle": TapState.RUN_TEST_IDLE, "Run-Test/Idle": TapState.RUN_TEST_IDLE,
    "pause-dr": TapState.PAUSE_DR, "Pause-DR": TapState.PAUSE_DR,
    "pause-ir": TapState.PAUSE_IR, "Pause-IR": TapState.PAUSE_IR,
    "shift-dr": TapState.SHIFT_DR, "Shift-DR": TapState.SHIFT_DR,
    "shift-ir": TapState.SHIFT_IR, "Shift-IR": TapState.SHIFT_IR,
}
EndState = Union[TapState, int, str]


def _text(buffer: ctypes.Array) -> str:
    """The text in a buffer the library wrote: up to its first zero byte, never beyond the buffer."""
    return buffer.raw.split(b"\0", 1)[0].decode("utf-8", "replace")


def message(status: int) -> str:
    """The library's own message for ``status`` (``JTAG_GetErrorCodeString``, language "EN")."""
    status = _check_int("status", status, 0, 0xFFFFFFFF)
    buffer = ctypes.create_string_buffer(ERROR_MESSAGE_BUFFER_SIZE)
    _call("JTAG_GetErrorCodeString", b"EN", status, buffer, ERROR_MESSAGE_BUFFER_SIZE)
    return _text(buffer)


class Error(Exception):
    """A call the library refused.

    ``status`` is the status it returned, ``name`` its name in the contract
    (``""`` for a code without a name), ``message`` the library's own text
    for it (``""`` when the library has none), ``entry_point`` the call.
    ``reason`` says why, where more is known: what the library wrote on
    standard error during the call, without its ``libzeqjtag:`` prefix (a
    remote_bitbang target that cannot be reached or stopped answering, a
    configuration file that cannot be used), or ``""``. ``str()`` shows all.
    """

    def __init__(self, entry_point: str, status: int, text: Optional[str] = None, reason: str = "") -> None:
        self.entry_point = entry_point
        self.status = status
        self.name = status_name(status)
        self.message = text or ""
        self.reason = reason
        if text is None and entry_point != "JTAG_GetErrorCodeString":
            try:
                self.message = message(status)
            except (Error, ValueError):
                pass
        shown = self.name or f"status {status}"
        super().__init__(f"{entry_point}: {shown}" + (f" ({self.message})" if self.message else "")
                         + (f": {reason}" if reason else ""))


class _StandardErrorCapture:
    """What the library writes to file descriptor 2 during one call.

    The library says why a remote link or its configuration failed only on
    standard error, one ``libzeqjtag: ...`` line. Each call runs with fd 2
    pointed at an unlinked file; whatever landed there is passed on to the
    real fd 2 right after the call, so nothing is lost (what other threads
    write meanwhile comes out after the call), and the library's lines
    become the :class:`Error`'s reason. POSIX only: on Windows the
    library's C runtime may keep its own descriptor table, and the calls
    run uncaptured.
    """

    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._fd: Optional[int] = None
        self._saved = -1
        if hasattr(os, "register_at_fork"):
            # A forked child shares the parent's file offset: one file each.
            os.register_at_fork(after_in_child=self._forked)

    def _forked(self) -> None:
        self._lock = threading.Lock()
        self._fd = None

    def call(self, entry_point: str, arguments: tuple) -> tuple[int, str]:
        function = getattr(raw, entry_point)
        if sys.platform == "win32":
            return function(*arguments), ""
        with self._lock:
            if self._fd is None:
                try:
                    with tempfile.TemporaryFile() as file:
                        self._fd, self._saved = os.dup(file.fileno()), os.dup(file.fileno())
                except OSError:  # nowhere to write one: the calls run uncaptured
                    return function(*arguments), ""
            try:
                # fd 2 as it is now (pytest and others swap it), kept in a slot of our own.
                os.dup2(2, self._saved, inheritable=False)
            except OSError:  # no fd 2 at all: nothing to capture or pass on
                return function(*arguments), ""
            os.dup2(self._fd, 2)
            try:
                status = function(*arguments)
            finally:
                os.dup2(self._saved, 2)
            size = os.lseek(self._fd, 0, os.SEEK_CUR)
            if not size:
                return status, ""
            os.lseek(self._fd, 0, os.SEEK_SET)
            written = b""
            while len(written) < size:
                chunk = os.read(self._fd, size - len(written))
                if not chunk:
                    break
                written += chunk
            os.ftruncate(self._fd, 0)
            os.lseek(self._fd, 0, os.SEEK_SET)
        remaining = memoryview(written)
        try:
            while remaining:
                remaining = remaining[os.write(2, remaining):]
        except OSError:
            pass
        lines = written.decode("utf-8", "replace").splitlines()
        return status, "; ".join(line[len("libzeqjtag: "):] for line in lines if line.startswith("libzeqjtag: "))


_stderr = _StandardErrorCapture()
# The library reads its configuration once per process and says what is wrong
# with it only then; the calls that need it fail alike ever after.
_CONFIGURED_ENTRY_POINTS = ("JTAG_GetNumDevices", "JTAG_GetDeviceNameLocID", "JTAG_Open", "JTAG_OpenEx")
_configuration_fault = ""


def _call(entry_point: str, *arguments: object) -> None:
    global _configuration_fault
    status, reason = _stderr.call(entry_point, arguments)
    if status:
        if status == STATUS_CODES["ZEQ_IO_ERROR"] and entry_point in _CONFIGURED_ENTRY_POINTS:
            path = os.environ.get("ZEQJTAG_SIM_CONFIG", "")
            if path and reason.startswith(path + ": "):
                _configuration_fault = reason
            reason = reason or _configuration_fault
        raise Error(entry_point, status, reason=reason)


def _check_int(what: str, value: object, low: int, high: int) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise ValueError(f"{what} must be an int, not {value!r}")
    if not low <= value <= high:
        raise ValueError(f"{what} must be in {low}..{high}, not {value}")
    return value


_STATE_CODES: dict[object, int] = {**{int(s): int(s) for s in TapState}, **{n: int(s) for n, s in STATE_NAMES.items()}}


def _check_state(end: object) -> int:
    try:
        code = None if isinstance(end, bool) else _STATE_CODES.get(end)
    except TypeError:  # unhashable
        code = None
    if code is None:
        raise ValueError(f"end must be a TapState (1..6) or one of {', '.join(list(STATE_NAMES)[::2])}, "
                         f"not {end!r}")
    return code


def _check_device(device: object) -> int:
    if isinstance(device, bool) or not isinstance(device, int) or device < 1:
        raise ValueError(f"device is numbered from 1 (nearest TDO), not {device!r}")
    return device


def _scan_bits(bits: BitsArgument, length: Optional[int]) -> Bits:
    scan = to_bits(bits, length)  # type: ignore[arg-type]
    if not MIN_SCAN_BITS <= scan.length <= MAX_SCAN_BITS:
        raise ValueError(f"a scan is {MIN_SCAN_BITS}..{MAX_SCAN_BITS} bits, not {scan.length}")
    return scan


def _read_length(length: Optional[int]) -> int:
    if length is None:
        raise ValueError("a read needs the number of bits: length=")
    return _check_int("length", length, MIN_SCAN_BITS, MAX_SCAN_BITS)


class AdapterInfo(NamedTuple):
    """One adapter on the bus as the library lists it."""

    index: int
    name: str
    location: int


def adapters() -> list[AdapterInfo]:
    """The adapters the library offers, in its order (``JTAG_GetNumDevices``, ``JTAG_GetDeviceNameLocID``)."""
    count = c_int32()
    _call("JTAG_GetNumDevices", byref(count))
    found = []
    for index in range(min(max(count.value, 0), MAX_ADAPTERS)):
        name = ctypes.create_string_buffer(DEVICE_NAME_BUFFER_SIZE)
        location = c_int32()
        _call("JTAG_GetDeviceNameLocID", index, name, DEVICE_NAME_BUFFER_SIZE, byref(location))
        found.append(AdapterInfo(index, _text(name), location.value))
    return found


def frequency(divisor: int) -> int:
    """The clock frequency in Hz that ``divisor`` gives; needs no adapter (``JTAG_GetClock``)."""
    divisor = _check_int("divisor", divisor, 0, MAX_CLOCK_DIVISOR)
    hz = c_int32()
    _call("JTAG_GetClock", divisor, byref(hz))
    return hz.value


def version() -> str:
    """The library's version text (``JTAG_GetDllVersion``)."""
    buffer = ctypes.create_string_buffer(DLL_VERSION_BUFFER_SIZE)
    _call("JTAG_GetDllVersion", buffer, DLL_VERSION_BUFFER_SIZE)
    return _text(buffer)


def open(name: Optional[str] = None, location: Optional[int] = None) -> "Adapter":  # noqa: A001
    """Opens an adapter and returns it; use it as a context manager to close it.

    ``open()`` takes the first adapter :func:`adapters` lists, as the
    ``zeqjtag`` command does without ``-a``; ``name=`` or ``location=`` (or
    both) pick another (``JTAG_OpenEx`` either way). The :class:`Adapter`
    knows its name and location, and its ``repr`` shows them. ``open()``
    again while the first adapter is open raises :class:`Error`
    ``ZEQ_DEVICE_IN_USE``, as ``open(name=...)`` twice does: it never moves
    on to another adapter unasked. With no adapter listed at all, it asks the
    library's ``JTAG_Open``, which says why.
    """
    if name is None and location is None:
        listed = adapters()
        if not listed:
            handle = c_int32()
            _call("JTAG_Open", byref(handle))
            return Adapter(_opened("JTAG_Open", handle), None, None)
        first = listed[0]
        handle = c_int32()
        try:
            _call("JTAG_OpenEx", first.name.encode("utf-8"), first.location, byref(handle))
        except Error as error:
            if error.name != "ZEQ_DEVICE_IN_USE":
                raise
            raise Error(error.entry_point, error.status, error.message or None,
                        f"open() takes the first adapter, {first.name!r}, and it is open already; "
                        "open(name=...) picks another") from None
        return Adapter(_opened("JTAG_OpenEx", handle), first.name, first.location)
    if name is not None:
        if not isinstance(name, str):
            raise ValueError(f"name must be a str, not {name!r}")
        encoded = name.encode("utf-8")
        if b"\0" in encoded or len(encoded) >= DEVICE_NAME_BUFFER_SIZE:
            raise ValueError(f"an adapter name is 0..{DEVICE_NAME_BUFFER_SIZE - 1} bytes without a zero byte")
    if location is not None:
        location = _check_int("location", location, -(2**31), 2**31 - 1)
    if name is None or location is None:
        listed = adapters()
        match = [a for a in listed if (name is None or a.name == name) and (location is None or a.location == location)]
        if not match:
            wanted = f"named {name!r}" if name is not None else f"at location {location}"
            offered = ", ".join(f"{a.name!r} at {a.location}" for a in listed) or "none"
            raise ValueError(f"no adapter {wanted}; the library offers: {offered}")
        name, location = match[0].name, match[0].location
    handle = c_int32()
    _call("JTAG_OpenEx", name.encode("utf-8"), location, byref(handle))
    return Adapter(_opened("JTAG_OpenEx", handle), name, location)


def _ir_change(instruction: bool, state: int) -> str:
    """Why a scan ending in ``state`` leaves the instruction registers not as
    the last ir(device=) loaded them, or ``""``."""
    if instruction:
        return "a plain ir() changed the instruction registers since"
    if state == TapState.TEST_LOGIC_RESET:
        return "a scan ended in Test-Logic-Reset since"
    if state in (TapState.SHIFT_IR, TapState.PAUSE_IR):
        # The next scan passes Update-IR with what was shifted or captured meanwhile.
        return "a scan ended in Shift-IR or Pause-IR since"
    return ""


def _padded(value: int, count: int) -> Bits:
    if not MIN_SCAN_BITS <= count <= MAX_SCAN_BITS:
        raise ValueError(f"a scan is {MIN_SCAN_BITS}..{MAX_SCAN_BITS} bits; with the BYPASS bits this one is {count}")
    return Bits(value, count)


def _opened(entry_point: str, handle: c_int32) -> int:
    # A successful open writes a non-zero handle; 0 means no device.
    if handle.value == 0:
        raise Error(entry_point, STATUS_CODES["ZEQ_DEVICE_NOT_FOUND"], "success, but handle 0: no device")
    return handle.value


class Adapter:
    """An open adapter: scans, pins, clock, command sequences, the chain.

    Closed by :meth:`close`, or on leaving a ``with`` block, also on an
    exception. Every method but :meth:`close` needs :meth:`init` after the
    open, as the library does.

    **One device of a chain.** ``ir(bits, device=N)``, ``dr(bits,
    device=N)`` and ``idcode(device=N)`` scan device N alone with the others
    in BYPASS, numbered as :meth:`chain` and the ``zeqjtag`` command number
    them: 1 is the device nearest TDO. The instruction scan carries all-ones
    (BYPASS) for the other devices, by the IR lengths of the last
    :meth:`chain` (run first when there is none); the data scan one bit for
    each BYPASS device. A ``dr(device=N)`` must follow an ``ir(device=N)`` or
    ``idcode(device=N)`` with nothing between that changes the instruction
    registers: a plain ``ir()``, a scan ending in Test-Logic-Reset, Shift-IR
    or Pause-IR (the next scan would update the instruction registers with
    other bits; an ``ir(device=N)`` may end in Pause-IR), :meth:`chain`,
    :meth:`init`, a sequence with an ``ir`` or such a scan, loop-back
    switched, or a pin driven low (it may be TRST). Otherwise the
    other devices may not be in BYPASS and the bits would be read from the
    wrong place: the ``dr`` raises ``ValueError`` with the reason, before
    anything reaches the library, like any other call the arguments or the
    adapter's state make meaningless.
    """

    def __init__(self, handle: int, name: Optional[str], location: Optional[int]) -> None:
        self._handle = handle
        self._scan_buffers: Optional[tuple[ctypes.Array, ctypes.Array]] = None
        self._read_bytes = c_uint32()
        self.name = name
        """The adapter's name; ``None`` only when no adapter was listed and ``JTAG_Open`` found one."""
        self.location = location
        """The adapter's location identifier; ``None`` as for ``name``."""
        self.divisor: Optional[int] = None
        """The clock divisor the last :meth:`init` or :meth:`clock` set; ``None`` before."""
        # The chain whose IR lengths device scans use, and the device whose
        # instruction is loaded with every other device in BYPASS.
        self._known_chain: Optional["Chain"] = None
        self._selected: Optional[int] = None
        self._unselected_why = "no ir(device=) since the open"
        self._link_fault = ""
        # Boundary scan: the IR lengths BSDL files gave, by device; and
        # whether a call since the last boundary scan may have changed the
        # instruction registers.
        self._bsdl_lengths: dict[int, int] = {}
        self._bscan_stale = True

    def _call(self, entry_point: str, *arguments: object) -> None:
        self._bscan_stale = True
        # A failed remote link is reported once, by the call that met the
        # failure; the later calls on the handle fail alike without a word.
        try:
            _call(entry_point, *arguments)
        except Error as error:
            if error.status != STATUS_CODES["ZEQ_IO_ERROR"]:
                raise
            if error.reason:
                self._link_fault = error.reason
                raise
            if not self._link_fault:
                raise
            raise Error(entry_point, error.status, error.message or None,
                        f"{self._link_fault} (reported earlier; reopen the adapter)") from None

    def _forget(self, why: str, chain_too: bool = False) -> None:
        self._selected, self._unselected_why = None, why
        if chain_too:
            self._known_chain = None

    @property
    def handle(self) -> int:
        """The library's handle; 0 once closed."""
        return self._handle

    @property
    def closed(self) -> bool:
        return self._handle == 0

    def __repr__(self) -> str:
        state = "closed" if self.closed else f"handle {self._handle}"
        return f"<zeqjtag.Adapter {self.name!r} location {self.location} {state}>"

    def __enter__(self) -> "Adapter":
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def close(self) -> None:
        """Closes the adapter (``JTAG_Close``); closing again does nothing."""
        if self._handle:
            handle, self._handle = self._handle, 0
            self._call("JTAG_Close", handle)

    def _open_handle(self) -> int:
        if not self._handle:
            raise ValueError("the adapter is closed")
        return self._handle

    def init(self, divisor: int = DEFAULT_CLOCK_DIVISOR, openocd: bool = False) -> None:
        """Initialises the adapter (``JTAG_InitDevice``): clock divisor, pins low, loop-back off, TAPs reset.

        ``openocd=True`` then releases TRST as the console's "OpenOCD
        JTAG_InitDevice" does, for adapters whose upper pin 1 drives the
        chain's TRST: after 50 ms it drives upper pin 1 high and reads 2
        data-register bits ending in Test-Logic-Reset.
        """
        handle = self._open_handle()
        divisor = _check_int("divisor", divisor, 0, MAX_CLOCK_DIVISOR)
        self._forget("init() reset the TAPs since", chain_too=True)
        self._call("JTAG_InitDevice", handle, divisor)
        self.divisor = divisor
        if openocd:
            time.sleep(_TRST_SETTLE_SECONDS)
            upper = raw.TGpioPins(TRUE, FALSE, FALSE, FALSE)
            self._call("JTAG_SetGPIOs", handle, FALSE, raw.TGpioPins(), TRUE, upper)
            self._scan(False, None, MIN_SCAN_BITS, TapState.TEST_LOGIC_RESET, True)

    def clock(self, divisor: int) -> int:
        """Sets the clock divisor and returns the frequency in Hz it gives (``JTAG_SetClock``)."""
        handle = self._open_handle()
        divisor = _check_int("divisor", divisor, 0, MAX_CLOCK_DIVISOR)
        hz = c_int32()
        self._call("JTAG_SetClock", handle, divisor, byref(hz))
        self.divisor = divisor
        return hz.value

    def loopback(self, on: bool = True) -> None:
        """Switches TDI-to-TDO loop-back on or off (``JTAG_SetLoopback``)."""
        handle = self._open_handle()
        self._forget("loop-back was switched since")
        self._call("JTAG_SetLoopback", handle, TRUE if on else FALSE)

    def pins(self) -> dict[str, bool]:
        """Reads all eight pins (``JTAG_GetGPIOs``): ``{"lower1": False, ..., "upper4": True}``."""
        lower, upper = raw.TGpioPins(), raw.TGpioPins()
        self._call("JTAG_GetGPIOs", self._open_handle(), TRUE, byref(lower), TRUE, byref(upper))
        levels = {}
        for bank, record in (("lower", lower), ("upper", upper)):
            for pin in range(1, 5):
                levels[f"{bank}{pin}"] = getattr(record, f"Pin{pin}") != 0
        return levels

    def set_pins(self, **levels: bool) -> None:
        """Drives the pins named, leaving the others as they are (``JTAG_SetGPIOs``).

        ``set_pins(upper1=True, lower3=False)``. Only the banks named are
        written; the other pins of a bank keep the levels read back first.
        """
        handle = self._open_handle()
        unknown = sorted(set(levels) - set(PIN_NAMES))
        if unknown or not levels:
            raise ValueError(f"pins are named {', '.join(PIN_NAMES)}; got {', '.join(unknown) or 'none'}")
        for pin, level in levels.items():
            if not isinstance(level, bool):
                raise ValueError(f"{pin} must be True or False, not {level!r}")
        merged = {**self.pins(), **levels}
        records = {}
        for bank in ("lower", "upper"):
            records[bank] = raw.TGpioPins(*(TRUE if merged[f"{bank}{p}"] else FALSE for p in range(1, 5)))
        flags = {bank: TRUE if any(p.startswith(bank) for p in levels) else FALSE for bank in records}
        if not all(levels.values()):
            self._forget("a pin was driven low since (a TRST resets the TAPs)")
        self._call("JTAG_SetGPIOs", handle, flags["lower"], byref(records["lower"]), flags["upper"], byref(records["upper"]))

    def pulses(self, count: int) -> None:
        """Pulses TCK ``count`` times with TMS low (``JTAG_GenerateClockPulses``)."""
        count = _check_int("count", count, MIN_CLOCK_PULSES, MAX_CLOCK_PULSES)
        self._call("JTAG_GenerateClockPulses", self._open_handle(), count)

    def ir(
        self,
        bits: BitsArgument = None,
        length: Optional[int] = None,
        *,
        end: EndState = TapState.RUN_TEST_IDLE,
        read: bool = False,
        device: Optional[int] = None,
    ) -> Optional[Bits]:
        """Scans the instruction register; see :meth:`dr`. Reads only with ``read=True``.

        ``device=N`` loads device N's instruction, exactly as many bits as
        its instruction register has (else ``ValueError``; an ``int`` alone
        takes that length), and BYPASS into every other device; a read
        returns device N's captured bits. See the class's "One device of a
        chain".
        """
        if device is None:
            return self._scan(True, bits, length, end, read, _ir_change(True, 0), forget_chain=True)
        return self._device_ir(bits, length, end, read, device)

    def dr(
        self,
        bits: BitsArgument = None,
        length: Optional[int] = None,
        *,
        end: EndState = TapState.RUN_TEST_IDLE,
        read: bool = True,
        device: Optional[int] = None,
    ) -> Optional[Bits]:
        """Scans the data register and ends in ``end``.

        ``bits`` (a :class:`Bits`, a bit text, or an ``int`` with
        ``length=``) is shifted in and the bits shifted out are returned
        (``JTAG_WriteRead``), or, with ``read=False``, only written
        (``JTAG_Write``, returns ``None``). Without ``bits``, ``length``
        bits are read while ones are shifted in (``JTAG_Read``). ``end`` is
        a :class:`TapState` or the command line's name for it: ``"reset"``,
        ``"idle"``, ``"pause-dr"``, ``"pause-ir"``, ``"shift-dr"``,
        ``"shift-ir"``.

        ``device=N`` scans device N's data register alone, the others in
        BYPASS, and returns device N's bits; it needs an ``ir(device=N)``
        or ``idcode(device=N)`` before it, with nothing between that
        changes the instruction registers, or raises ``ValueError`` saying
        why (see the class's "One device of a chain").
        """
        if device is None:
            return self._scan(False, bits, length, end, read, _ir_change(False, _check_state(end)))
        return self._device_dr(bits, length, end, read, device)

    def _device_ir(self, bits: BitsArgument, length: Optional[int], end: object, read: bool,
                   device: object) -> Optional[Bits]:
        state = _check_state(end)
        position = _check_device(device)
        # An int alone takes the device's IR length, known once the chain is.
        bare_int = isinstance(bits, int) and not isinstance(bits, bool) and length is None
        scan = None if bits is None or bare_int else to_bits(bits, length)  # type: ignore[arg-type]
        if bits is None and length is None:
            raise ValueError("a read needs the number of bits: length=")
        if bare_int and bits < 0:  # type: ignore[operator]
            raise ValueError(f"an instruction is not negative: {bits}")
        lengths = self._device_lengths(f"ir(device={position})", position)
        own = lengths[position - 1]
        if bare_int:
            if bits >> own:  # type: ignore[operator]
                raise ValueError(f"ir: device {position} has a {own}-bit instruction register; {bits:#x} does not fit")
            scan = Bits(bits, own)  # type: ignore[arg-type]
        given = scan.length if scan is not None else length
        if given != own:
            raise ValueError(f"ir: device {position} has a {own}-bit instruction register; {given} bits given")
        if scan is None:  # a read shifts ones in: BYPASS, as a plain read does
            scan, read = Bits((1 << own) - 1, own), True
        offset, total = sum(lengths[: position - 1]), sum(lengths)
        ones = (1 << total) - 1
        padded = _padded(ones & ~(((1 << own) - 1) << offset) | (scan.value << offset), total)
        why = ""
        if state == TapState.TEST_LOGIC_RESET:
            why = _ir_change(False, state)
        elif state == TapState.SHIFT_IR:
            why = f"ir(device={position}) ended in Shift-IR, and leaving it shifts one more bit in"
        received = self._scan(True, padded, None, state, read, why or f"ir(device={position}) did not complete")
        if not why:
            self._selected = position
        return None if received is None else received[offset : offset + own]  # type: ignore[return-value]

    def _device_dr(self, bits: BitsArgument, length: Optional[int], end: object, read: bool,
                   device: object) -> Optional[Bits]:
        state = _check_state(end)
        position = _check_device(device)
        scan = None if bits is None else to_bits(bits, length)  # type: ignore[arg-type]
        if scan is None:
            count = _read_length(length)
            scan, read = Bits((1 << count) - 1, count), True
        if self._selected != position or self._known_chain is None:
            why = self._unselected_why
            if self._selected is not None:
                why = f"the last ir(device=) loaded device {self._selected}'s instruction"
            raise ValueError(f"dr(device={position}): the other devices are not known to be in BYPASS ({why}); "
                             f"load device {position}'s instruction with ir(..., device={position}) "
                             f"or idcode(device={position}) first")
        others = len(self._known_chain) - 1
        padded = _padded(scan.value << (position - 1), others + scan.length)
        received = self._scan(False, padded, None, state, read, _ir_change(False, state))
        return None if received is None else received[position - 1 : position - 1 + scan.length]  # type: ignore[return-value]

    def _device_lengths(self, what: str, position: int) -> list[int]:
        """Every device's IR length from the last chain(), run now when there is none."""
        from .chain import ChainError

        chain = self._known_chain if self._known_chain is not None else self.chain()
        if position > len(chain):
            raise ValueError(f"{what}: the chain has {len(chain)} device{'' if len(chain) == 1 else 's'}")
        if not chain.irlen_decided:
            measured = "not measured" if chain.ir_total is None else f"{chain.ir_total} bits in all"
            known = ", ".join("?" if d.irlen is None else str(d.irlen) for d in chain)
            raise ChainError(f"{what}: the instruction-register lengths are not decided "
                             f"({measured}; per device from TDO: {known})")
        return [d.irlen for d in chain]  # type: ignore[misc]

    def idcode(self, device: Optional[int] = None, opcode: BitsArgument = None) -> int:
        """Reads one device's 32-bit IDCODE with the others in BYPASS, as ``zeqjtag idcode --device N`` does.

        Loads the IDCODE instruction from the parts database entry of the
        last :meth:`chain` (run first when there is none), or ``opcode``
        (an ``int``, or bits of exactly the device's IR length) for a part
        the database lacks; then reads 32 data bits. ``device`` may be left
        out on a chain of one device. Leaves the instruction loaded, so
        ``dr(device=N)`` may follow. Raises :class:`zeqjtag.ChainError` for
        a device without IDCODE or not in the database (without ``opcode``).
        """
        from .chain import ChainError

        if device is not None:
            _check_device(device)
        code = opcode  # checked against the device's IR length by ir()
        chain = self._known_chain if self._known_chain is not None else self.chain()
        if not chain:
            raise ChainError("idcode: the chain has no device")
        if device is None:
            if len(chain) > 1:
                raise ValueError(f"idcode: the chain has {len(chain)} devices; say which with device=N")
            device = 1
        lengths = self._device_lengths(f"idcode(device={device})", device)
        if code is None:
            found = chain[device - 1]
            entry = chain.entries[device - 1]
            if found.idcode is None:
                raise ChainError(f"idcode: device {device} has no IDCODE (BYPASS only)")
            if entry is None:
                raise ChainError(f"idcode: device {device}: 0x{found.idcode:08X} is not in the parts database; "
                                 "give opcode=")
            code = Bits(entry.idcode_opcode & ((1 << lengths[device - 1]) - 1), lengths[device - 1])
        self.ir(code, device=device)
        return int(self.dr(length=32, device=device))  # type: ignore[arg-type]

    def _scan(
        self, instruction: bool, bits: BitsArgument, length: Optional[int], end: object, read: bool,
        changes_instructions: str = "", forget_chain: bool = False,
    ) -> Optional[Bits]:
        # The one place that scans. changes_instructions: why this scan, once
        # its arguments are good, ends the device selection (forget_chain:
        # and what is known of the chain, as a plain ir does).
        handle = self._open_handle()
        state = _check_state(end)
        flag = TRUE if instruction else FALSE
        sent, received = self._buffers()
        if changes_instructions:
            if bits is None:
                _read_length(length)
            else:
                bits = _scan_bits(bits, length)
            self._forget(changes_instructions, chain_too=forget_chain)
        if bits is None:
            count = _read_length(length)
            ctypes.memset(received, 0, bytes_for_bits(count))
            self._call("JTAG_Read", handle, flag, count, received, byref(self._read_bytes), state)
            return Bits.from_bytes(memoryview(received)[: bytes_for_bits(count)], count)
        scan = _scan_bits(bits, length)
        data = scan.to_bytes()
        ctypes.memmove(sent, data, len(data))
        ctypes.memset(received, 0, len(data))
        if not read:
            self._call("JTAG_Write", handle, flag, scan.length, sent, len(data), state)
            return None
        self._call("JTAG_WriteRead", handle, flag, scan.length, sent, len(data), received, byref(self._read_bytes), state)
        return Bits.from_bytes(memoryview(received)[: len(data)], scan.length)

    def _buffers(self) -> tuple[ctypes.Array, ctypes.Array]:
        # One pair of full-size scan buffers per adapter, made on the first
        # scan and kept: a fresh 64 KiB pair per call lets the C heap shrink
        # and grow again around the library's own work, which costs more
        # than the scan itself. The library writes at most the scan's bytes;
        # those are zeroed first, so nothing of an earlier scan shows through.
        if self._scan_buffers is None:
            self._scan_buffers = ((c_uint8 * MAX_SCAN_BYTES)(), (c_uint8 * MAX_SCAN_BYTES)())
        return self._scan_buffers

    def sequence(self) -> "Sequence":
        """A command sequence on this adapter: queue scans, then run them in one call."""
        return Sequence(self)

    def svf(self, source: Union[str, bytes, "os.PathLike[str]"], keep_going: bool = False,
            trst: Optional[str] = None) -> "SvfSummary":
        """Plays an SVF file onto the chain, as ``zeqjtag svf`` does, and returns what it did.

        ``source`` is a path (``str`` without a line break or ``;``, or a
        path object), or the file's text (``str`` or ``bytes``). The whole
        file is checked first: a fault raises :class:`zeqjtag.SvfSyntaxError`
        (line, column) and plays nothing. A failed TDO check stops the play
        at its statement and raises :class:`zeqjtag.SvfMismatch` (line, want,
        read, mask); ``keep_going=True`` plays on and raises it at the end,
        with every failure in its ``summary``. ``trst`` names the pin wired
        to TRST (one of :data:`PIN_NAMES`) for the file's ``TRST``
        statements. A refused call raises :class:`Error` whose reason names
        the file's line.
        """
        from .svf import play

        self._open_handle()
        self._forget("an SVF file was played since")
        return play(self, source, keep_going, trst,
                    self.divisor if self.divisor is not None else DEFAULT_CLOCK_DIVISOR)

    def device(self, position: int, bsdl: Union[str, "os.PathLike[str]"], package: Optional[str] = None) -> "BscanDevice":
        """Device ``position`` (1 nearest TDO) for boundary scan, as its BSDL file describes it.

        ``package`` chooses one of the file's package maps by name. The
        chain is known from the last :meth:`chain` (run now when there is
        none); the file's instruction-register length completes what the
        parts database leaves open (a chain of several parts the database
        lacks needs each one's file first). Raises :class:`zeqjtag.bsdl.BsdlError`
        for a file that cannot be read, ``ValueError`` when its length is
        not the device's.
        """
        from .bscan import BscanDevice
        from .bsdl import parse

        position = _check_device(position)
        part = parse(bsdl, package)
        chain = self._known_chain if self._known_chain is not None else self.chain()
        if position > len(chain):
            raise ValueError(f"device({position}): the chain has {len(chain)} device{'' if len(chain) == 1 else 's'}")
        known = chain[position - 1].irlen
        if known is not None and known != part["instruction_length"]:
            raise ValueError(f"device({position}): {part['entity']} has a {part['instruction_length']}-bit "
                             f"instruction register; the device's has {known}")
        given = {**self._bsdl_lengths, position: part["instruction_length"]}
        lengths = [given.get(i + 1, d.irlen) for i, d in enumerate(chain)]
        if None not in lengths and chain.ir_total is not None and sum(lengths) != chain.ir_total:
            raise ValueError(f"device({position}): {part['entity']} has a {part['instruction_length']}-bit "
                             f"instruction register, but the chain's measure {chain.ir_total} bits in all and the "
                             f"other devices' add up to {sum(lengths) - part['instruction_length']}")
        self._bsdl_lengths = given
        return BscanDevice(self, position, bsdl, package, part)

    def _bscan_lengths(self) -> list[int]:
        """Every device's IR length: the chain's, completed by the BSDL files of device()."""
        from .chain import ChainError

        chain = self._known_chain if self._known_chain is not None else self.chain()
        lengths = [self._bsdl_lengths.get(i + 1, d.irlen) for i, d in enumerate(chain)]
        unknown = [i + 1 for i, length in enumerate(lengths) if length is None]
        if len(unknown) == 1 and chain.ir_total is not None:
            lengths[unknown[0] - 1] = chain.ir_total - sum(length for length in lengths if length is not None)
        elif unknown:
            raise ChainError("boundary scan: the instruction-register lengths of device "
                             f"{', '.join(map(str, unknown))} are not known; give their BSDL files with device() first")
        return lengths  # type: ignore[return-value]

    def chain(self, parts: Union[str, "os.PathLike[str]", None] = None) -> "Chain":
        """The blind interrogation with each device identified, nearest TDO first.

        See :mod:`zeqjtag.chain`; ``parts`` names a parts database of the
        user's that wins over the shipped one.
        """
        from .chain import interrogate

        self._forget("chain() reset the chain since", chain_too=True)
        found = interrogate(self, parts)
        self._forget("chain() reset the chain since")
        self._known_chain = found
        return found


class Sequence:
    """Scans queued on one adapter and run together by :meth:`execute`.

    ``ir()`` and ``dr()`` take the arguments of :meth:`Adapter.ir` and
    :meth:`Adapter.dr` and return the sequence, so calls chain. ``execute``
    queues them in the library (``JTAG_AddDevice*Cmd``), runs them
    (``JTAG_ExecuteCmdSequence``, one call to the adapter) and returns one
    :class:`Bits` per scan that reads, in order. The library's queue is
    emptied before and after.
    """

    def __init__(self, adapter: Adapter) -> None:
        self._adapter = adapter
        self._commands: list[tuple[bool, Optional[Bits], int, int, bool]] = []
        self._read_bytes = 0

    def __len__(self) -> int:
        return len(self._commands)

    def ir(self, bits: BitsArgument = None, length: Optional[int] = None, *,
           end: EndState = TapState.RUN_TEST_IDLE, read: bool = False) -> "Sequence":
        """Queues an instruction-register scan."""
        return self._add(True, bits, length, end, read)

    def dr(self, bits: BitsArgument = None, length: Optional[int] = None, *,
           end: EndState = TapState.RUN_TEST_IDLE, read: bool = True) -> "Sequence":
        """Queues a data-register scan."""
        return self._add(False, bits, length, end, read)

    def _add(self, instruction: bool, bits: BitsArgument, length: Optional[int], end: object, read: bool) -> "Sequence":
        state = _check_state(end)
        scan = None if bits is None else _scan_bits(bits, length)
        count = _read_length(length) if scan is None else scan.length
        reads = scan is None or read
        added = bytes_for_bits(count) if reads else 0
        if self._read_bytes + added > EXECUTE_BUFFER_SIZE:
            raise ValueError(f"one execution returns at most {EXECUTE_BUFFER_SIZE} bytes")
        self._read_bytes += added
        self._commands.append((instruction, scan, count, state, reads))
        return self

    def execute(self) -> list[Bits]:
        """Runs the queued scans in one call; returns what the reading scans read, in order."""
        handle = self._adapter._open_handle()
        if not self._commands:
            raise ValueError("the sequence is empty")
        if any(_ir_change(instruction, state) for instruction, _, _, state, _ in self._commands):
            self._adapter._forget("a sequence with an ir() or a scan ending in Test-Logic-Reset, Shift-IR or "
                                  "Pause-IR ran since", chain_too=True)
        self._adapter._call("JTAG_ClearDeviceCmdSequence", handle)
        try:
            for instruction, scan, count, state, reads in self._commands:
                flag = TRUE if instruction else FALSE
                if scan is None:
                    self._adapter._call("JTAG_AddDeviceReadCmd", handle, flag, count, state)
                    continue
                data = scan.to_bytes()
                sent = (c_uint8 * len(data)).from_buffer_copy(data)
                entry = "JTAG_AddDeviceWriteReadCmd" if reads else "JTAG_AddDeviceWriteCmd"
                _call(entry, handle, flag, count, sent, len(data), state)
            received = (c_uint8 * EXECUTE_BUFFER_SIZE)()
            read_bytes = c_uint32()
            self._adapter._call("JTAG_ExecuteCmdSequence", handle, received, byref(read_bytes))
        finally:
            raw.JTAG_ClearDeviceCmdSequence(handle)
        # Each reading scan's bytes follow the previous one's, whole bytes each;
        # taken by the sizes queued, so nothing past the buffer is read.
        data = bytes(received)
        results, offset = [], 0
        for _, _, count, _, reads in self._commands:
            if reads:
                size = bytes_for_bits(count)
                results.append(Bits.from_bytes(data[offset : offset + size], count))
                offset += size
        return results
