"""Every entry point through the binding on the real libzeqjtag (its two
default adapters): what succeeds, and each status the contract lists for it,
through zeqjtag.raw where a refusal needs a null pointer or a bad size, and
through the Pythonic layer everywhere else."""

from __future__ import annotations

import ctypes
from ctypes import byref, c_int32, c_uint8, c_uint32

import pytest

import zeqjtag
from zeqjtag import Bits, TapState, raw
from zeqjtag._contract import EXECUTE_BUFFER_SIZE, MAX_SCAN_BITS, MAX_SCAN_BYTES, TRUE

S = {name: code for code, name in zeqjtag.STATUS_NAMES.items()}
NO_HANDLE = 12345


@pytest.fixture
def jtag():
    with zeqjtag.open(name="ZW4402D A") as adapter:
        adapter.init()
        yield adapter


def data(size=1):
    return (c_uint8 * size)()


def out32():
    return byref(c_uint32())


def test_adapters_version_clock_and_messages():
    assert zeqjtag.adapters() == [(0, "ZW4402D A", 273), (1, "ZW4402D B", 274)]
    assert zeqjtag.version() and len(zeqjtag.version()) <= 9
    assert [zeqjtag.frequency(d) for d in (0, 5, 65535)] == [6000000, 1000000, 6000000 // 65536]
    assert zeqjtag.message(0) and zeqjtag.message(47)


def test_idcode_of_the_default_adapter_with_the_console_start_values(jtag):
    jtag.ir("00110")
    assert jtag.dr(length=32) == Bits(0x12345679, 32)


def test_loopback_reads_back_every_size_written(jtag):
    jtag.loopback(True)
    for length in (2, 32, 33, MAX_SCAN_BITS):
        bits = Bits(((1 << length) - 1) // 3, length)
        assert jtag.dr(bits) == bits and jtag.ir(bits, read=True) == bits
        assert jtag.dr(bits, read=False) is None
    jtag.loopback(False)
    jtag.ir("00110")
    assert int(jtag.dr("0" * 32, end=TapState.PAUSE_DR)) == 0x12345679


@pytest.mark.parametrize("end", ["pause-dr", "Pause-DR", TapState.PAUSE_DR, 3, "idle", "shift-dr"])
def test_end_state_by_the_command_line_names(jtag, end):
    jtag.ir("00110")
    assert jtag.dr("0" * 32, end=end) == 0x12345679


def test_pins_read_and_set_by_name(jtag):
    assert not any(jtag.pins().values())  # init drives every pin low
    jtag.set_pins(upper1=True, lower4=True)
    jtag.set_pins(lower2=True)
    assert {name for name, high in jtag.pins().items() if high} == {"upper1", "lower2", "lower4"}


def test_clock_and_pulses(jtag):
    assert jtag.clock(2) == 2000000
    jtag.pulses(1)
    jtag.pulses(100000)


def test_sequence_runs_in_one_execution(jtag):
    jtag.loopback(True)
    results = (jtag.sequence()
               .dr("0000 0110", read=False)
               .dr(Bits(0xABCDE, 20))
               .ir(length=5)
               .dr(Bits(0x3, 2))
               .execute())
    assert results == [Bits(0xABCDE, 20), Bits(0x1F, 5), Bits(0x3, 2)]
    full = jtag.sequence()
    for _ in range(EXECUTE_BUFFER_SIZE // MAX_SCAN_BYTES):
        full.dr(length=MAX_SCAN_BITS)
    assert full.execute()[0] == Bits((1 << MAX_SCAN_BITS) - 1, MAX_SCAN_BITS)


def test_adapter_closes_on_an_exception_and_is_refused_once_closed():
    with pytest.raises(RuntimeError):
        with zeqjtag.open(location=274) as adapter:
            raise RuntimeError
    assert adapter.closed
    with zeqjtag.open(name="ZW4402D B"):  # open again: the first was closed
        pass
    with pytest.raises(ValueError, match="closed"):
        adapter.dr("01")
    adapter.close()


def test_error_carries_status_name_and_the_library_text():
    with zeqjtag.open(name="ZW4402D A"):
        with pytest.raises(zeqjtag.Error) as refused:
            zeqjtag.open(name="ZW4402D A")
    error = refused.value
    assert (error.status, error.name, error.entry_point) == (27, "ZEQ_DEVICE_IN_USE", "JTAG_OpenEx")
    assert error.message == zeqjtag.message(27) and error.message in str(error)


def test_open_takes_the_first_adapter_and_never_moves_on_silently():
    with zeqjtag.open() as first:
        assert repr(first) == f"<zeqjtag.Adapter 'ZW4402D A' location 273 handle {first.handle}>"
        with pytest.raises(zeqjtag.Error) as refused:
            zeqjtag.open()
        assert refused.value.name == "ZEQ_DEVICE_IN_USE" and "open(name=...) picks another" in str(refused.value)
        with zeqjtag.open(name="ZW4402D B") as second:
            assert (second.name, second.location, second.handle != first.handle) == ("ZW4402D B", 274, True)
    assert repr(first) == "<zeqjtag.Adapter 'ZW4402D A' location 273 closed>"


def test_library_statuses_through_the_pythonic_layer():
    with zeqjtag.open(name="ZW4402D A") as a, zeqjtag.open(name="ZW4402D B") as b:
        assert b.handle not in (0, a.handle)
        with pytest.raises(zeqjtag.Error, match="ZEQ_DEVICE_IN_USE"):
            zeqjtag.open(location=274)
        for call in (lambda: a.dr("01"), lambda: a.loopback(), lambda: a.pins(),
                     lambda: a.pulses(1), lambda: a.sequence().dr("01").execute()):
            with pytest.raises(zeqjtag.Error) as refused:
                call()  # not initialised since the open
            assert refused.value.name == "ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG"
    with pytest.raises(zeqjtag.Error, match="ZEQ_INVALID_DEVICE_NAME"):
        zeqjtag.open(name="ZW4402D C", location=273)
    with pytest.raises(zeqjtag.Error, match="ZEQ_INVALID_LOCATION_ID"):
        zeqjtag.open(name="ZW4402D A", location=274)


def handle_of_a():
    handle = c_int32()
    assert raw.JTAG_OpenEx(b"ZW4402D A", 273, byref(handle)) == 0
    return handle.value


def bits_cases(call):
    """The scan checks of JTAG_Write, in their order, for an entry point
    whose arguments continue (flag, bits, data, bytes, state)."""
    return [
        (call(TRUE, 1, data(), 1, 2), "ZEQ_INVALID_NUMBER_BITS"),
        (call(TRUE, MAX_SCAN_BITS + 1, None, 0, 0), "ZEQ_INVALID_NUMBER_BITS"),
        (call(TRUE, 8, None, 1, 2), "ZEQ_NULL_WRITE_DATA_BUFFER_POINTER"),
        (call(TRUE, 8, data(), MAX_SCAN_BYTES + 1, 2), "ZEQ_INVALID_NUMBER_BYTES"),
        (call(TRUE, 9, data(), 1, 2), "ZEQ_NUMBER_BYTES_TOO_SMALL"),
        (call(TRUE, 8, data(), 1, 0), "ZEQ_INVALID_TAP_CONTROLLER_STATE"),
        (call(TRUE, 8, data(), 1, 7), "ZEQ_INVALID_TAP_CONTROLLER_STATE"),
    ]


def test_raw_statuses_of_every_entry_point():
    assert raw.JTAG_ClearCmdSequence() == S["ZEQ_DEVICE_NOT_OPENED"]
    assert raw.JTAG_AddWriteCmd(TRUE, 8, data(), 1, 2) == S["ZEQ_DEVICE_NOT_OPENED"]
    assert raw.JTAG_AddReadCmd(TRUE, 8, 2) == S["ZEQ_DEVICE_NOT_OPENED"]
    assert raw.JTAG_AddWriteReadCmd(TRUE, 8, data(), 1, 2) == S["ZEQ_DEVICE_NOT_OPENED"]
    h = handle_of_a()
    name = ctypes.create_string_buffer(50)
    pins = raw.TGpioPins()
    big = data(EXECUTE_BUFFER_SIZE)
    cases = [
        (raw.JTAG_GetNumDevices(None), "ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER"),
        (raw.JTAG_GetDeviceNameLocID(2, name, 50, byref(c_int32())), "ZEQ_INVALID_DEVICE_NAME_INDEX"),
        (raw.JTAG_GetDeviceNameLocID(0, None, 50, byref(c_int32())), "ZEQ_NULL_DEVICE_NAME_BUFFER_POINTER"),
        (raw.JTAG_GetDeviceNameLocID(0, name, 9, byref(c_int32())), "ZEQ_DEVICE_NAME_BUFFER_TOO_SMALL"),
        (raw.JTAG_GetDeviceNameLocID(0, name, 50, None), "ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER"),
        (raw.JTAG_Open(None), "ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER"),
        (raw.JTAG_OpenEx(None, 273, byref(c_int32())), "ZEQ_NULL_DEVICE_NAME_BUFFER_POINTER"),
        (raw.JTAG_OpenEx(b"ZW4402D B", 274, None), "ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER"),
        (raw.JTAG_Close(NO_HANDLE), "ZEQ_INVALID_HANDLE"),
        (raw.JTAG_InitDevice(NO_HANDLE, 0), "ZEQ_INVALID_HANDLE"),
        (raw.JTAG_GetClock(65536, byref(c_int32())), "ZEQ_INVALID_CLOCK_DIVISOR"),
        (raw.JTAG_GetClock(0, None), "ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER"),
        (raw.JTAG_SetClock(NO_HANDLE, 0, byref(c_int32())), "ZEQ_INVALID_HANDLE"),
        (raw.JTAG_SetClock(h, 65536, byref(c_int32())), "ZEQ_INVALID_CLOCK_DIVISOR"),
        (raw.JTAG_SetClock(h, 0, None), "ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER"),
        (raw.JTAG_SetLoopback(NO_HANDLE, TRUE), "ZEQ_INVALID_HANDLE"),
        (raw.JTAG_SetLoopback(h, TRUE), "ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG"),
        (raw.JTAG_GetGPIOs(NO_HANDLE, TRUE, pins, TRUE, pins), "ZEQ_INVALID_HANDLE"),
        (raw.JTAG_GetGPIOs(h, TRUE, None, 0, None), "ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER"),
        (raw.JTAG_GetGPIOs(h, TRUE, pins, TRUE, pins), "ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG"),
        (raw.JTAG_SetGPIOs(NO_HANDLE, TRUE, pins, TRUE, pins), "ZEQ_INVALID_HANDLE"),
        (raw.JTAG_SetGPIOs(h, 0, None, TRUE, None), "ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER"),
        (raw.JTAG_SetGPIOs(h, TRUE, pins, 0, None), "ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG"),
        (raw.JTAG_Write(NO_HANDLE, TRUE, 8, data(), 1, 2), "ZEQ_INVALID_HANDLE"),
        *bits_cases(lambda *a: raw.JTAG_Write(h, *a)),
        (raw.JTAG_Write(h, TRUE, 8, data(), 1, 2), "ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG"),
        (raw.JTAG_Read(NO_HANDLE, TRUE, 8, data(), out32(), 2), "ZEQ_INVALID_HANDLE"),
        (raw.JTAG_Read(h, TRUE, 1, data(), out32(), 2), "ZEQ_INVALID_NUMBER_BITS"),
        (raw.JTAG_Read(h, TRUE, MAX_SCAN_BITS + 1, data(), out32(), 2), "ZEQ_INVALID_NUMBER_BITS"),
        (raw.JTAG_Read(h, TRUE, 8, None, out32(), 2), "ZEQ_NULL_READ_DATA_BUFFER_POINTER"),
        (raw.JTAG_Read(h, TRUE, 8, data(), None, 2), "ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER"),
        (raw.JTAG_Read(h, TRUE, 8, data(), out32(), 7), "ZEQ_INVALID_TAP_CONTROLLER_STATE"),
        (raw.JTAG_Read(h, TRUE, 8, data(), out32(), 2), "ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG"),
        (raw.JTAG_WriteRead(NO_HANDLE, TRUE, 8, data(), 1, data(), out32(), 2), "ZEQ_INVALID_HANDLE"),
        *bits_cases(lambda f, n, d, b, s: raw.JTAG_WriteRead(h, f, n, d, b, data(), out32(), s)),
        (raw.JTAG_WriteRead(h, TRUE, 8, data(), 1, None, out32(), 0), "ZEQ_NULL_READ_DATA_BUFFER_POINTER"),
        (raw.JTAG_WriteRead(h, TRUE, 8, data(), 1, data(), None, 0), "ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER"),
        (raw.JTAG_WriteRead(h, TRUE, 8, data(), 1, data(), out32(), 2), "ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG"),
        (raw.JTAG_GenerateClockPulses(NO_HANDLE, 1), "ZEQ_INVALID_HANDLE"),
        (raw.JTAG_GenerateClockPulses(h, 0), "ZEQ_INVALID_NUMBER_CLOCK_PULSES"),
        (raw.JTAG_GenerateClockPulses(h, 2000000001), "ZEQ_INVALID_NUMBER_CLOCK_PULSES"),
        (raw.JTAG_GenerateClockPulses(h, 1), "ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG"),
        (raw.JTAG_ClearCmdSequence(), "ZEQ_SUCCESS"),
        (raw.JTAG_ClearDeviceCmdSequence(NO_HANDLE), "ZEQ_INVALID_HANDLE"),
        *bits_cases(raw.JTAG_AddWriteCmd),
        (raw.JTAG_AddDeviceWriteCmd(NO_HANDLE, TRUE, 8, data(), 1, 2), "ZEQ_INVALID_HANDLE"),
        *bits_cases(lambda *a: raw.JTAG_AddDeviceWriteCmd(h, *a)),
        (raw.JTAG_AddReadCmd(TRUE, 1, 2), "ZEQ_INVALID_NUMBER_BITS"),
        (raw.JTAG_AddReadCmd(TRUE, 8, 0), "ZEQ_INVALID_TAP_CONTROLLER_STATE"),
        (raw.JTAG_AddDeviceReadCmd(NO_HANDLE, TRUE, 8, 2), "ZEQ_INVALID_HANDLE"),
        (raw.JTAG_AddDeviceReadCmd(h, TRUE, MAX_SCAN_BITS + 1, 2), "ZEQ_INVALID_NUMBER_BITS"),
        (raw.JTAG_AddDeviceReadCmd(h, TRUE, 8, 7), "ZEQ_INVALID_TAP_CONTROLLER_STATE"),
        *bits_cases(raw.JTAG_AddWriteReadCmd),
        (raw.JTAG_AddDeviceWriteReadCmd(NO_HANDLE, TRUE, 8, data(), 1, 2), "ZEQ_INVALID_HANDLE"),
        *bits_cases(lambda *a: raw.JTAG_AddDeviceWriteReadCmd(h, *a)),
        (raw.JTAG_ExecuteCmdSequence(NO_HANDLE, big, out32()), "ZEQ_INVALID_HANDLE"),
        (raw.JTAG_ExecuteCmdSequence(h, None, out32()), "ZEQ_NULL_READ_CMDS_DATA_BUFFER_POINTER"),
        (raw.JTAG_ExecuteCmdSequence(h, big, None), "ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER"),
        (raw.JTAG_ExecuteCmdSequence(h, big, out32()), "ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG"),
        (raw.JTAG_GetDllVersion(None, 10), "ZEQ_NULL_DLL_VERSION_BUFFER_POINTER"),
        (raw.JTAG_GetDllVersion(ctypes.create_string_buffer(10), 1), "ZEQ_DLL_VERSION_BUFFER_TOO_SMALL"),
        (raw.JTAG_GetErrorCodeString(None, 0, ctypes.create_string_buffer(128), 128),
         "ZEQ_NULL_LANGUAGE_CODE_BUFFER_POINTER"),
        (raw.JTAG_GetErrorCodeString(b"FR", 0, ctypes.create_string_buffer(128), 128), "ZEQ_INVALID_LANGUAGE_CODE"),
        (raw.JTAG_GetErrorCodeString(b"EN", 6, ctypes.create_string_buffer(128), 128), "ZEQ_INVALID_STATUS_CODE"),
        (raw.JTAG_GetErrorCodeString(b"EN", 0, None, 128), "ZEQ_NULL_ERROR_MESSAGE_BUFFER_POINTER"),
        (raw.JTAG_GetErrorCodeString(b"EN", 0, ctypes.create_string_buffer(2), 2), "ZEQ_ERROR_MESSAGE_BUFFER_TOO_SMALL"),
    ]
    # A second open of the same adapter, and the initialised adapter's empty sequence and full queue.
    cases.append((raw.JTAG_OpenEx(b"ZW4402D A", 273, byref(c_int32())), "ZEQ_DEVICE_IN_USE"))
    assert raw.JTAG_InitDevice(h, 65536) == S["ZEQ_INVALID_CLOCK_DIVISOR"]
    assert raw.JTAG_InitDevice(h, 0) == 0
    cases.append((raw.JTAG_ExecuteCmdSequence(h, big, out32()), "ZEQ_NO_COMMAND_SEQUENCE"))
    statuses = [raw.JTAG_AddDeviceReadCmd(h, 0, MAX_SCAN_BITS, 2) for _ in range(3)]
    cases.append((statuses[-1], "ZEQ_COMMAND_SEQUENCE_BUFFER_FULL"))
    cases.append((raw.JTAG_AddReadCmd(0, MAX_SCAN_BITS, 2), "ZEQ_COMMAND_SEQUENCE_BUFFER_FULL"))
    cases.append((raw.JTAG_AddWriteReadCmd(0, 24, data(3), 3, 2), "ZEQ_COMMAND_SEQUENCE_BUFFER_FULL"))
    cases.append((raw.JTAG_AddDeviceWriteReadCmd(h, 0, 24, data(3), 3, 2), "ZEQ_COMMAND_SEQUENCE_BUFFER_FULL"))
    cases.append((raw.JTAG_ClearDeviceCmdSequence(h), "ZEQ_SUCCESS"))
    cases.append((raw.JTAG_Close(h), "ZEQ_SUCCESS"))
    cases.append((raw.JTAG_Close(h), "ZEQ_INVALID_HANDLE"))
    got = [zeqjtag.status_name(status) for status, _ in cases]
    assert got == [expected for _, expected in cases]


@pytest.mark.parametrize("call", [
    lambda a: a.dr("1"), lambda a: a.dr(length=1), lambda a: a.dr(length=MAX_SCAN_BITS + 1),
    lambda a: a.dr(5), lambda a: a.dr(16, 4), lambda a: a.dr("012"), lambda a: a.ir("01", end=0),
    lambda a: a.ir("01", end=7), lambda a: a.ir("01", end="pause"), lambda a: a.ir("01", end="3"),
    lambda a: a.ir("01", end=True), lambda a: a.sequence().dr("01", end="PAUSE-DR"), lambda a: a.dr(), lambda a: a.init(-1), lambda a: a.init(65536),
    lambda a: a.clock(65536), lambda a: a.pulses(0), lambda a: a.pulses(2000000001),
    lambda a: a.set_pins(upper5=True), lambda a: a.set_pins(upper1=1), lambda a: a.set_pins(),
    lambda a: a.sequence().execute(), lambda a: a.sequence().dr(length=MAX_SCAN_BITS).dr(length=MAX_SCAN_BITS)
    .dr(length=17),
    lambda a: zeqjtag.open(name="x" * 50), lambda a: zeqjtag.open(name="A\0B"),
    lambda a: zeqjtag.open(location=2**31), lambda a: zeqjtag.open(location=999),
    lambda a: zeqjtag.frequency(65536), lambda a: zeqjtag.message(-1),
])
def test_bad_arguments_raise_value_error(jtag, call):
    with pytest.raises(ValueError):
        call(jtag)
