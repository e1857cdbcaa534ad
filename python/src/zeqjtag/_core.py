"""The Pythonic layer over :mod:`zeqjtag.raw`: adapters, scans, pins, sequences.

Arguments are checked before anything reaches the library: a bad one raises
``ValueError``. A call the library refuses raises :class:`Error`.
"""

from __future__ import annotations

import ctypes
import os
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
    from .chain import Chain

# The library serves at most ten adapters; a larger count is not believed.
MAX_ADAPTERS = 10
# The pins of the two banks by name, as the configuration file names them.
PIN_NAMES = tuple(f"{bank}{pin}" for bank in ("lower", "upper") for pin in range(1, 5))
# What the console's clock divisor field starts with.
DEFAULT_CLOCK_DIVISOR = 5
# The OpenOCD initialisation's pause between initialising and releasing TRST.
_TRST_SETTLE_SECONDS = 0.05

BitsArgument = Union[Bits, str, int, None]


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
    """

    def __init__(self, entry_point: str, status: int, text: Optional[str] = None) -> None:
        self.entry_point = entry_point
        self.status = status
        self.name = status_name(status)
        self.message = text or ""
        if text is None and entry_point != "JTAG_GetErrorCodeString":
            try:
                self.message = message(status)
            except (Error, ValueError):
                pass
        shown = self.name or f"status {status}"
        super().__init__(f"{entry_point}: {shown}" + (f" ({self.message})" if self.message else ""))


def _call(entry_point: str, *arguments: object) -> None:
    status = getattr(raw, entry_point)(*arguments)
    if status:
        raise Error(entry_point, status)


def _check_int(what: str, value: object, low: int, high: int) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise ValueError(f"{what} must be an int, not {value!r}")
    if not low <= value <= high:
        raise ValueError(f"{what} must be in {low}..{high}, not {value}")
    return value


def _check_state(end: object) -> int:
    try:
        return int(TapState(end))
    except ValueError:
        raise ValueError(f"end must be a TapState (1..6), not {end!r}") from None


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

    ``open()`` takes the first adapter not in use (``JTAG_Open``); ``name=``
    or ``location=`` (or both) pick one of :func:`adapters` (``JTAG_OpenEx``).
    """
    if name is None and location is None:
        handle = c_int32()
        _call("JTAG_Open", byref(handle))
        return Adapter(_opened("JTAG_Open", handle), None, None)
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
    """

    def __init__(self, handle: int, name: Optional[str], location: Optional[int]) -> None:
        self._handle = handle
        self._scan_buffers: Optional[tuple[ctypes.Array, ctypes.Array]] = None
        self._read_bytes = c_uint32()
        self.name = name
        """The adapter's name; ``None`` when opened with ``open()`` alone."""
        self.location = location
        """The adapter's location identifier; ``None`` when opened with ``open()`` alone."""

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
            _call("JTAG_Close", handle)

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
        _call("JTAG_InitDevice", handle, divisor)
        if openocd:
            time.sleep(_TRST_SETTLE_SECONDS)
            upper = raw.TGpioPins(TRUE, FALSE, FALSE, FALSE)
            _call("JTAG_SetGPIOs", handle, FALSE, raw.TGpioPins(), TRUE, upper)
            self._scan(False, None, MIN_SCAN_BITS, TapState.TEST_LOGIC_RESET, True)

    def clock(self, divisor: int) -> int:
        """Sets the clock divisor and returns the frequency in Hz it gives (``JTAG_SetClock``)."""
        handle = self._open_handle()
        divisor = _check_int("divisor", divisor, 0, MAX_CLOCK_DIVISOR)
        hz = c_int32()
        _call("JTAG_SetClock", handle, divisor, byref(hz))
        return hz.value

    def loopback(self, on: bool = True) -> None:
        """Switches TDI-to-TDO loop-back on or off (``JTAG_SetLoopback``)."""
        _call("JTAG_SetLoopback", self._open_handle(), TRUE if on else FALSE)

    def pins(self) -> dict[str, bool]:
        """Reads all eight pins (``JTAG_GetGPIOs``): ``{"lower1": False, ..., "upper4": True}``."""
        lower, upper = raw.TGpioPins(), raw.TGpioPins()
        _call("JTAG_GetGPIOs", self._open_handle(), TRUE, byref(lower), TRUE, byref(upper))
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
        _call("JTAG_SetGPIOs", handle, flags["lower"], byref(records["lower"]), flags["upper"], byref(records["upper"]))

    def pulses(self, count: int) -> None:
        """Pulses TCK ``count`` times with TMS low (``JTAG_GenerateClockPulses``)."""
        count = _check_int("count", count, MIN_CLOCK_PULSES, MAX_CLOCK_PULSES)
        _call("JTAG_GenerateClockPulses", self._open_handle(), count)

    def ir(
        self,
        bits: BitsArgument = None,
        length: Optional[int] = None,
        *,
        end: TapState = TapState.RUN_TEST_IDLE,
        read: bool = False,
    ) -> Optional[Bits]:
        """Scans the instruction register; see :meth:`dr`. Reads only with ``read=True``."""
        return self._scan(True, bits, length, end, read)

    def dr(
        self,
        bits: BitsArgument = None,
        length: Optional[int] = None,
        *,
        end: TapState = TapState.RUN_TEST_IDLE,
        read: bool = True,
    ) -> Optional[Bits]:
        """Scans the data register and ends in ``end``.

        ``bits`` (a :class:`Bits`, a bit text, or an ``int`` with
        ``length=``) is shifted in and the bits shifted out are returned
        (``JTAG_WriteRead``), or, with ``read=False``, only written
        (``JTAG_Write``, returns ``None``). Without ``bits``, ``length``
        bits are read while ones are shifted in (``JTAG_Read``).
        """
        return self._scan(False, bits, length, end, read)

    def _scan(
        self, instruction: bool, bits: BitsArgument, length: Optional[int], end: object, read: bool
    ) -> Optional[Bits]:
        handle = self._open_handle()
        state = _check_state(end)
        flag = TRUE if instruction else FALSE
        sent, received = self._buffers()
        if bits is None:
            count = _read_length(length)
            ctypes.memset(received, 0, bytes_for_bits(count))
            _call("JTAG_Read", handle, flag, count, received, byref(self._read_bytes), state)
            return Bits.from_bytes(memoryview(received)[: bytes_for_bits(count)], count)
        scan = _scan_bits(bits, length)
        data = scan.to_bytes()
        ctypes.memmove(sent, data, len(data))
        ctypes.memset(received, 0, len(data))
        if not read:
            _call("JTAG_Write", handle, flag, scan.length, sent, len(data), state)
            return None
        _call("JTAG_WriteRead", handle, flag, scan.length, sent, len(data), received, byref(self._read_bytes), state)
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

    def chain(self, parts: Union[str, "os.PathLike[str]", None] = None) -> "Chain":
        """The blind interrogation with each device identified, nearest TDO first.

        See :mod:`zeqjtag.chain`; ``parts`` names a parts database of the
        user's that wins over the shipped one.
        """
        from .chain import interrogate

        return interrogate(self, parts)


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
           end: TapState = TapState.RUN_TEST_IDLE, read: bool = False) -> "Sequence":
        """Queues an instruction-register scan."""
        return self._add(True, bits, length, end, read)

    def dr(self, bits: BitsArgument = None, length: Optional[int] = None, *,
           end: TapState = TapState.RUN_TEST_IDLE, read: bool = True) -> "Sequence":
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
        _call("JTAG_ClearDeviceCmdSequence", handle)
        try:
            for instruction, scan, count, state, reads in self._commands:
                flag = TRUE if instruction else FALSE
                if scan is None:
                    _call("JTAG_AddDeviceReadCmd", handle, flag, count, state)
                    continue
                data = scan.to_bytes()
                sent = (c_uint8 * len(data)).from_buffer_copy(data)
                entry = "JTAG_AddDeviceWriteReadCmd" if reads else "JTAG_AddDeviceWriteCmd"
                _call(entry, handle, flag, count, sent, len(data), state)
            received = (c_uint8 * EXECUTE_BUFFER_SIZE)()
            read_bytes = c_uint32()
            _call("JTAG_ExecuteCmdSequence", handle, received, byref(read_bytes))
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
