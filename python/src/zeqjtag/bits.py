"""Scan data as Python values: :class:`Bits`, an ``int`` with a length.

The bit order, once for the whole package: **bit 0 goes first on the wire.**
Bit 0 of a :class:`Bits` is the least significant bit of its ``value`` and
the rightmost character of its bit text; it is the first bit shifted into
TDI, and in what a scan reads it is the first bit that came out of TDO. In
the library's buffers it is bit 0 of byte 0 (little-endian bytes).

Bit texts use the console's notation: characters ``0`` and ``1``, rightmost
first, blanks allowed anywhere and skipped; or the command line's
``0xHEX:LENGTH`` (``"0x6:5"`` is ``"00110"``). ``str(bits)`` writes groups of
eight counted from the right, as the console's log does: 12 bits
``0b101100111000`` read ``1011 00111000``.

Indexing follows the wire: ``bits[0]`` is bit 0, the first shifted in, and
``bits[8:16]`` the next byte's bits as :class:`Bits` of their own; iterating
gives ``0``/``1`` from bit 0 on, the reverse of the text.
"""

from __future__ import annotations

from typing import Iterator, Optional, Union

from ._contract import bytes_for_bits


class Bits:
    """An immutable run of ``length`` scan bits whose value is ``value``.

    ``Bits(0x06, 5)``, ``Bits("00110")`` and ``Bits("0x6:5")`` are the same
    five bits; ``int()`` gives the value, ``len()`` the length, ``str()`` the
    bit text, ``bytes()`` the library's layout (as :meth:`to_bytes`). A
    :class:`Bits` equals another of the same length and value, and an ``int``
    of its value: ``jtag.dr(length=32) == 0x12345679``. It is not an ``int``
    subclass: ``int(bits)`` or ``bits.value`` gives the number.
    """

    # Immutable: the int and the library's bytes are each made once, when
    # first asked for (a full-size scan's conversion costs more than the scan).
    __slots__ = ("_value", "_data", "_length")

    def __init__(self, value: Union[int, str], length: int | None = None) -> None:
        self._data: Optional[bytes] = None
        if isinstance(value, str) and value[:2] in ("0x", "0X"):
            self._value, self._length = _parse_hex(value)
            if length is not None and length != self._length:
                raise ValueError(f"{value!r} has {self._length} bits, not {length}")
            return
        if isinstance(value, str):
            digits = value.replace(" ", "")
            if not digits or digits.strip("01"):
                raise ValueError(f"not a bit text (only 0, 1 and blanks, at least one bit): {value[:80]!r}")
            if length is not None and length != len(digits):
                raise ValueError(f"the bit text has {len(digits)} bits, not {length}")
            self._value: Optional[int] = int(digits, 2)
            self._length = len(digits)
            return
        if isinstance(value, bool) or not isinstance(value, int):
            raise TypeError(f"Bits takes an int with a length, or a bit text; got {type(value).__name__}")
        if length is None:
            raise ValueError("an int needs a length: Bits(value, length)")
        if isinstance(length, bool) or not isinstance(length, int) or length < 1:
            raise ValueError(f"length must be a positive int, not {length!r}")
        if value < 0 or value >> length:
            raise ValueError(f"{value:#x} does not fit in {length} bits")
        self._value = value
        self._length = length

    @property
    def value(self) -> int:
        """The bits as an unsigned integer, bit 0 first on the wire."""
        if self._value is None:
            self._value = int.from_bytes(self._data, "little")  # type: ignore[arg-type]
        return self._value

    @property
    def length(self) -> int:
        """How many bits."""
        return self._length

    @classmethod
    def from_bytes(cls, data: bytes, length: int) -> "Bits":
        """The first ``length`` bits of little-endian ``data`` (bit 0 of byte 0 first)."""
        if isinstance(length, bool) or not isinstance(length, int) or length < 1 or length > 8 * len(data):
            raise ValueError(f"{len(data)} bytes do not hold {length} bits")
        size = bytes_for_bits(length)
        kept = bytes(data[:size])
        if length % 8:
            kept = kept[:-1] + bytes([kept[-1] & ((1 << (length % 8)) - 1)])
        bits = cls.__new__(cls)
        bits._value, bits._data, bits._length = None, kept, length
        return bits

    def to_bytes(self) -> bytes:
        """The bits in the library's layout: ``(length + 7) // 8`` little-endian bytes."""
        if self._data is None:
            self._data = self._value.to_bytes(bytes_for_bits(self._length), "little")  # type: ignore[union-attr]
        return self._data

    def __bytes__(self) -> bytes:
        # Without this, bytes() would take __index__ and make value zero bytes.
        return self.to_bytes()

    def __getitem__(self, key: Union[int, slice]) -> Union[int, "Bits"]:
        if isinstance(key, slice):
            start, stop, step = key.indices(self._length)
            if step == 1:
                count = stop - start
                value = (self.value >> start) & ((1 << max(count, 0)) - 1)
            else:
                positions = range(start, stop, step)
                count = len(positions)
                value = sum(((self.value >> p) & 1) << i for i, p in enumerate(positions))
            if count < 1:
                raise ValueError(f"the slice {key} of {self._length} bits holds no bits")
            return Bits(value, count)
        if isinstance(key, bool) or not isinstance(key, int):
            raise TypeError(f"Bits indices are ints or slices, not {type(key).__name__}")
        index = key + self._length if key < 0 else key
        if not 0 <= index < self._length:
            raise IndexError(f"bit {key} of {self._length} bits")
        return (self.value >> index) & 1

    def __iter__(self) -> Iterator[int]:
        # From the bytes, not by shifting the whole value once per bit.
        data = self.to_bytes()
        for index in range(self._length):
            yield (data[index >> 3] >> (index & 7)) & 1

    def __int__(self) -> int:
        return self.value

    def __index__(self) -> int:
        return self.value

    def __len__(self) -> int:
        return self._length

    def __str__(self) -> str:
        digits = format(self.value, "b").zfill(self._length)
        head = self._length % 8 or 8
        return " ".join([digits[:head]] + [digits[i : i + 8] for i in range(head, self._length, 8)])

    def __repr__(self) -> str:
        if self._length <= 64:
            return f"Bits({str(self)!r})"
        return f"Bits({self.value:#x}, {self._length})"

    def __eq__(self, other: object) -> bool:
        if isinstance(other, Bits):
            return self._length == other._length and self.to_bytes() == other.to_bytes()
        if isinstance(other, int) and not isinstance(other, bool):
            return self.value == other
        return NotImplemented

    def __hash__(self) -> int:
        # Equal to an int of its value, so it must hash as that int does.
        return hash(self.value)


def _parse_hex(text: str) -> tuple[int, int]:
    digits, colon, length = text[2:].partition(":")
    shown = text[:80]
    if not colon or not digits or not (length.isascii() and length.isdigit()) or not all(c in "0123456789abcdefABCDEF" for c in digits):
        raise ValueError(f"not 0xHEX:LENGTH: {shown!r}")
    value, count = int(digits, 16), int(length)
    if count < 1:
        raise ValueError(f"a length of at least 1 bit, not {count}: {shown!r}")
    if value >> count:
        raise ValueError(f"0x{digits} does not fit in {count} bits")
    return value, count


BitsLike = Union[Bits, str]
"""What a scan takes: :class:`Bits`, or a bit text (an ``int`` needs a ``length=``)."""


def to_bits(bits: Union[Bits, str, int], length: int | None = None) -> Bits:
    """``bits`` as :class:`Bits`: a :class:`Bits`, a bit text, or an ``int`` with ``length``."""
    if isinstance(bits, Bits):
        if length is not None and length != bits.length:
            raise ValueError(f"{bits!r} has {bits.length} bits, not {length}")
        return bits
    return Bits(bits, length)
