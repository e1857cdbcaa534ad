"""Bits: the one bit order (bit 0 first on the wire, rightmost in a text),
the console's text notation, the library's byte layout, and what is refused."""

from __future__ import annotations

import pytest

from zeqjtag import Bits

# value, length, text as the console's log writes it, bytes in the library's layout
CASES = [
    (0x06, 5, "00110", b"\x06"),
    (0x1, 2, "01", b"\x01"),
    (0x100, 9, "1 00000000", b"\x00\x01"),
    (0xB38, 12, "1011 00111000", b"\x38\x0b"),
    (0x12345679, 32, "00010010 00110100 01010110 01111001", b"\x79\x56\x34\x12"),
]


@pytest.mark.parametrize("value, length, text, data", CASES)
def test_value_text_and_bytes_are_one_thing(value, length, text, data):
    bits = Bits(value, length)
    assert (str(bits), bits.to_bytes(), int(bits), len(bits)) == (text, data, value, length)
    assert Bits(text) == bits == Bits.from_bytes(data, length)
    assert Bits(text.replace(" ", "")) == Bits(" " + text.replace(" ", "  ") + " ")


def test_from_bytes_takes_only_the_bits_asked_for():
    assert Bits.from_bytes(b"\xff\xff", 12) == Bits(0xFFF, 12)
    with pytest.raises(ValueError):
        Bits.from_bytes(b"\xff", 9)


def test_full_size_scan_round_trips():
    bits = Bits((1 << 524280) - 0x1234567, 524280)
    text = str(bits)
    assert len(text) == 524280 + 524280 // 8 - 1
    assert Bits(text) == bits and Bits.from_bytes(bits.to_bytes(), 524280) == bits
    assert len(bits.to_bytes()) == 65535


@pytest.mark.parametrize("args", [
    ("",), ("   ",), ("0120",), ("0x12",), ("01", 3),      # texts: empty, blanks only, other characters, wrong length
    (5,), (-1, 4), (16, 4), (1, 0),                      # ints: no length, negative, too wide, no bits
])
def test_refused(args):
    with pytest.raises(ValueError):
        Bits(*args)


def test_equality_needs_the_same_length():
    assert Bits(1, 4) != Bits(1, 5)
    assert len({Bits("0001"), Bits(1, 4)}) == 1
