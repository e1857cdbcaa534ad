"""The binding's copy of the contract against the C header itself: limits,
buffer sizes, statuses, TAP states, the 26 names and every argument type."""

from __future__ import annotations

import ctypes
import re

import pytest

from conftest import built
from zeqjtag import _contract, raw


@pytest.fixture(scope="module")
def header() -> str:
    return built("ZEQJTAG_HEADER").read_text()


def test_every_numeric_define_has_the_same_value_in_python(header):
    defines = dict(re.findall(r"^#define ZEQ_(\w+) (\d+)\b", header, re.M))
    assert len(defines) >= 10
    mirrored = {name: getattr(_contract, name, None) for name in defines}
    assert mirrored == {name: int(value) for name, value in defines.items()}
    assert (_contract.TRUE, _contract.FALSE) == (0xFFFFFFFF, 0)
    assert re.search(r"#define ZEQ_TRUE \(\(ZEQ_BOOL\)0xFFFFFFFFu\)", header)


def test_status_list_and_tap_states_match(header):
    statuses = {int(code): name for code, name in re.findall(r"X\((\d+), (ZEQ_\w+)\)", header)}
    assert statuses == _contract.STATUS_NAMES
    states = {name: int(code) for name, code in re.findall(r"ZEQ_TAP_(\w+) = (\d+)", header)}
    assert states == {state.name: state.value for state in _contract.TapState}


def test_entry_points_in_the_header_order(header):
    listed = re.search(r"#define ZEQJTAG_ENTRY_POINTS\(X\)(.*?)\n\n", header, re.S).group(1)
    assert tuple(re.findall(r"X\((\w+)\)", listed)) == _contract.ENTRY_POINTS


C_TYPES = {
    "int32_t*": ctypes.POINTER(ctypes.c_int32),
    "ZEQ_HANDLE*": ctypes.POINTER(ctypes.c_int32),
    "uint32_t*": ctypes.POINTER(ctypes.c_uint32),
    "uint32_t": ctypes.c_uint32,
    "int32_t": ctypes.c_int32,
    "ZEQ_HANDLE": ctypes.c_int32,
    "ZEQ_BOOL": ctypes.c_uint32,
    "ZEQ_STATUS": ctypes.c_uint32,
    "constchar*": ctypes.c_char_p,
    "char*": ctypes.POINTER(ctypes.c_char),
    "uint8_t*": ctypes.POINTER(ctypes.c_uint8),
    "constuint8_t*": ctypes.POINTER(ctypes.c_uint8),
    "TGpioPins*": ctypes.POINTER(raw.TGpioPins),
    "constTGpioPins*": ctypes.POINTER(raw.TGpioPins),
}


def test_every_argument_has_the_header_type(header):
    # The 26; libzeqjtag's ZEQX_ extension calls are not the package's.
    prototypes = {name: parameters for name, parameters in
                  re.findall(r"typedef ZEQ_STATUS ZEQJTAG_CALL (\w+)_fn\((.*?)\);", header, re.S)
                  if name.startswith("JTAG_")}
    assert tuple(prototypes) == _contract.ENTRY_POINTS
    for name, parameters in prototypes.items():
        types = [] if parameters.strip() == "void" else [
            C_TYPES[re.sub(r"\s+", "", re.sub(r"\w+$", "", p.strip()))] for p in parameters.split(",")]
        function = getattr(raw, name)
        assert (function.argtypes, function.restype) == (types, ctypes.c_uint32), name


def test_pin_record_is_four_32_bit_booleans(header):
    fields = re.search(r"typedef struct TGpioPins \{(.*?)\}", header, re.S).group(1)
    assert re.findall(r"ZEQ_BOOL (\w+);", fields) == [name for name, _ in raw.TGpioPins._fields_]
    assert ctypes.sizeof(raw.TGpioPins) == 16
