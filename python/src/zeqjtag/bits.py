"""Scan data as Python values: :class:`Bits`, an ``int`` with a length.

The bit order, once for the whole package: **bit 0 goes first on the wire.**
Bit 0 of a :class:`Bits` is the least significant bit of its ``value`` and
the rightmost character of its bit text; it is the first bit shifted into
TDI, and in what a scan reads it is the first bit that came out of TDO. In
the library's buffers it is bit 0 of byte 0 (little-endian bytes).

Bit texts use the console's notation: characters ``0`` and ``1``, rightmost
first, blanks allowed anywhere and skipped. ``str(bits)`` writes groups of
eight counted from the right, as the console's log does: 12 bits
``0b101100111000`` read ``1011 00111000``.
"""

from __future__ import annotations

from typing import Optional, Union

from ._contract import bytes_for_bits


class Bits:
    """An immutable run of ``length`` scan bits whose value is ``value``.

    ``Bits(0x06, 5)`` and ``Bits("00110")`` are the same five bits;
    ``int()`` gives the value, ``len()`` the length, ``str()`` the bit text.
    """

    # Immutable: the int and the library's bytes are each made once, when
    # first asked for (a full-size scan's conversion costs more than the scan).
    __slots__ = ("_value", "_data", "_length")

    def __init__(self, value: Union[int, str], length: int | None = None) -> None:
        self._data: Optional[bytes] = None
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
        return NotImplemented

    def __hash__(self) -> int:
        return hash((self._length, self.to_bytes()))


BitsLike = Union[Bits, str]
"""What a scan takes: :class:`Bits`, or a bit text (an ``int`` needs a ``length=``)."""


def to_bits(bits: Union[Bits, str, int], length: int | None = None) -> Bits:
    """``bits`` as :class:`Bits`: a :class:`Bits`, a bit text, or an ``int`` with ``length``."""
    if isinstance(bits, Bits):
        if length is not None and length != bits.length:
            raise ValueError(f"{bits!r} has {bits.length} bits, not {length}")
        return bits
    return Bits(bits, length)
