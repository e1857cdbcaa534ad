"""The binding against a libzeqjtag that misbehaves on request (the build's
hostile library, loaded through ZEQJTAG_LIBRARY): statuses without a name,
texts without a zero byte, byte counts far beyond the buffers, negative and
huge counts, a handle of 0. Every call ends in a value, zeqjtag.Error or
ValueError; a bad argument never reaches the library."""

from __future__ import annotations

import ctypes
from ctypes import c_char, c_int32, c_uint8, c_uint32

import pytest

import zeqjtag
from zeqjtag import Bits, raw
from zeqjtag._contract import MAX_SCAN_BITS


class HostileScript(ctypes.Structure):
    _fields_ = [("status", c_uint32), ("failOnly", c_char * 32), ("deviceCount", c_int32), ("location", c_int32),
                ("handle", c_int32), ("frequency", c_int32), ("pinValue", c_uint32),
                ("unterminatedTexts", c_int32), ("reportBytes", c_int32), ("bytesReported", c_uint32),
                ("fill", c_uint8), ("executeBytesWritten", c_uint32), ("lastHandle", c_int32),
                ("lastNameLength", c_int32), ("calls", c_uint32)]


control = raw.library.handle.HostileControl  # fails here unless the hostile library is loaded
control.restype = ctypes.POINTER(HostileScript)
script = control().contents


@pytest.fixture(autouse=True)
def fresh_script():
    ctypes.memset(ctypes.addressof(script), 0, ctypes.sizeof(script))
    script.deviceCount, script.location, script.handle = 1, 7, 5
    yield


@pytest.fixture
def jtag():
    adapter = zeqjtag.open()
    yield adapter
    script.status = 0
    adapter.close()


CALLS = {
    "JTAG_GetNumDevices": lambda a: zeqjtag.adapters(),
    "JTAG_GetDeviceNameLocID": lambda a: zeqjtag.adapters(),
    "JTAG_OpenEx": lambda a: zeqjtag.open(name="X", location=1),
    "JTAG_InitDevice": lambda a: a.init(),
    "JTAG_GetClock": lambda a: zeqjtag.frequency(0),
    "JTAG_SetClock": lambda a: a.clock(0),
    "JTAG_SetLoopback": lambda a: a.loopback(),
    "JTAG_GetGPIOs": lambda a: a.pins(),
    "JTAG_SetGPIOs": lambda a: a.set_pins(upper1=True),
    "JTAG_Write": lambda a: a.dr("01", read=False),
    "JTAG_Read": lambda a: a.dr(length=8),
    "JTAG_WriteRead": lambda a: a.dr("01"),
    "JTAG_GenerateClockPulses": lambda a: a.pulses(3),
    "JTAG_ClearDeviceCmdSequence": lambda a: a.sequence().dr("01").execute(),
    "JTAG_AddDeviceWriteCmd": lambda a: a.sequence().dr("01", read=False).execute(),
    "JTAG_AddDeviceReadCmd": lambda a: a.sequence().dr(length=2).execute(),
    "JTAG_AddDeviceWriteReadCmd": lambda a: a.sequence().dr("01").execute(),
    "JTAG_ExecuteCmdSequence": lambda a: a.sequence().dr("01").execute(),
    "JTAG_GetDllVersion": lambda a: zeqjtag.version(),
    "JTAG_Close": lambda a: a.close(),
}


@pytest.mark.parametrize("status", [1, 6, 19, 48, 0x7FFFFFFF, 0xFFFFFFFF])
@pytest.mark.parametrize("entry_point", CALLS)
def test_any_status_from_any_entry_point_is_an_error(jtag, entry_point, status):
    script.status, script.failOnly = status, entry_point.encode()
    with pytest.raises(zeqjtag.Error) as refused:
        CALLS[entry_point](jtag)
    error = refused.value
    assert (error.entry_point, error.status, error.name) == (entry_point, status, zeqjtag.status_name(status))
    assert str(error).startswith(f"{entry_point}: {error.name or f'status {status}'}")


@pytest.mark.parametrize("count, entry_point", [(1, "JTAG_OpenEx"), (0, "JTAG_Open")])
def test_an_open_that_fails_or_gives_handle_0(count, entry_point):
    # open() opens the first adapter listed by name; with none listed the library's JTAG_Open says why.
    script.deviceCount, script.status, script.failOnly = count, 48, entry_point.encode()
    with pytest.raises(zeqjtag.Error, match=f"{entry_point}: status 48"):
        zeqjtag.open()
    script.status, script.handle = 0, 0
    with pytest.raises(zeqjtag.Error, match="handle 0"):
        zeqjtag.open()


def test_texts_without_a_zero_byte_stay_within_their_buffers(jtag):
    script.unterminatedTexts = 1
    (listed,) = zeqjtag.adapters()
    assert (len(listed.name), listed.location) == (50, 7)
    assert len(zeqjtag.version()) == 10 and len(zeqjtag.message(0)) == 128
    script.status, script.failOnly = 3, b"JTAG_SetLoopback"
    with pytest.raises(zeqjtag.Error) as refused:
        jtag.loopback()
    assert len(refused.value.message) == 128


@pytest.mark.parametrize("count, listed", [(-1, 0), (0, 0), (3, 3), (2**31 - 1, 10)])
def test_adapter_counts_beyond_reason(count, listed):
    script.deviceCount = count
    assert len(zeqjtag.adapters()) == listed


@pytest.mark.parametrize("reported", [0, 1, 65536, 0xFFFFFFFF])
def test_reported_byte_counts_are_not_believed(jtag, reported):
    script.reportBytes, script.bytesReported, script.fill, script.executeBytesWritten = 1, reported, 0xA5, 2
    assert jtag.dr(length=12) == Bits(0x5A5, 12)
    assert jtag.dr(Bits(0, MAX_SCAN_BITS)) == Bits.from_bytes(b"\xa5" * 65535, MAX_SCAN_BITS)
    assert jtag.sequence().dr(length=4).dr("000").execute() == [Bits(0x5, 4), Bits(0x5, 3)]


def test_any_non_zero_pin_value_is_high(jtag):
    script.pinValue = 2
    assert all(jtag.pins().values())


def test_chain_of_the_hostile_scan_is_a_value_or_an_error(jtag):
    try:
        chain = jtag.chain()
    except zeqjtag.chain.ChainError:
        return
    assert chain[0].idcode == 0x12345679


@pytest.mark.parametrize("fill", [0x00, 0xFF, 0xA5, 0x5A])
def test_device_scans_on_what_the_hostile_library_reads_are_a_value_or_an_error(jtag, fill):
    script.reportBytes, script.bytesReported, script.fill = 1, 0xFFFFFFFF, fill
    for call in (lambda: jtag.idcode(device=1), lambda: jtag.ir(1, device=1, read=True),
                 lambda: jtag.dr(Bits(0, 32), device=1)):
        try:
            value = call()
        except (zeqjtag.Error, zeqjtag.ChainError, ValueError):
            continue
        assert value is None or isinstance(value, (int, Bits))


BAD = [
    lambda a: a.dr("1"), lambda a: a.dr(length=MAX_SCAN_BITS + 1), lambda a: a.ir("01", end=9),
    lambda a: a.init(65536), lambda a: a.clock(-1), lambda a: a.pulses(0), lambda a: a.set_pins(upper9=True),
    lambda a: a.sequence().dr(length=1), lambda a: zeqjtag.open(name="é" * 25), lambda a: zeqjtag.frequency(-1),
]


@pytest.mark.parametrize("call", BAD)
def test_a_bad_argument_makes_no_call(jtag, call):
    before = script.calls
    with pytest.raises(ValueError):
        call(jtag)
    assert script.calls == before
