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


@pytest.mark.parametrize("text, expected", [
    ("0x6:5", Bits("00110")),
    ("0X1f:5", Bits("11111")),
    ("0x0:32", Bits(0, 32)),
    ("0x0362D093:32", Bits(0x0362D093, 32)),
    ("0x1:524280", Bits(1, 524280)),
])
def test_hex_text_as_the_command_line_writes_it(text, expected):
    assert Bits(text) == expected and Bits(text, len(expected)) == expected


@pytest.mark.parametrize("text", ["0x20:5", "0x6", "0x:4", "0x6:", "0x6:0", "0xG:4", "0x6:5a", "0x6:-5", "0x6:²",
                                  "0x 6:5"])
def test_hex_text_refused(text):
    with pytest.raises(ValueError):
        Bits(text)
    with pytest.raises(ValueError):
        Bits("0x6:5", 6)


def test_equal_to_an_int_of_its_value_and_hashed_as_one():
    bits = Bits(0x12345679, 32)
    assert bits == 0x12345679 and 0x12345679 == bits and bits != 0x12345678
    assert Bits(1, 2) != True and Bits(0, 2) != None  # noqa: E711, E712
    assert {0x12345679: "idcode"}[bits] == "idcode" and len({Bits(1, 4), 1, Bits(1, 4)}) == 1
    assert Bits(1, 4) != Bits(1, 5)  # lengths still count between Bits


def test_bytes_is_the_library_layout_not_a_buffer_as_long_as_the_value():
    assert bytes(Bits(0x12345679, 32)) == b"\x79\x56\x34\x12"
    assert bytes(Bits(1 << 40, 41)) == Bits(1 << 40, 41).to_bytes() and len(bytes(Bits(1 << 40, 41))) == 6


def test_index_and_slice_in_wire_order():
    bits = Bits("1011 00111000")  # bit 0 is the rightmost
    assert [bits[0], bits[3], bits[11], bits[-1], bits[-12]] == [0, 1, 1, 1, 0]
    assert list(bits) == [0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 1]
    assert bits[0:4] == Bits("1000") and bits[8:] == Bits("1011") and bits[-4:] == Bits("1011")
    assert bits[::2] == Bits("010100") and bits[::-1] == Bits("000111001101")
    full = Bits((1 << 524280) - 2, 524280)
    assert full[8:524272] == Bits((1 << 524264) - 1, 524264) and sum(full) == 524279 and next(iter(full)) == 0
    for bad, error in ((12, IndexError), (-13, IndexError), (slice(5, 5), ValueError), ("1", TypeError)):
        with pytest.raises(error):
            bits[bad]
