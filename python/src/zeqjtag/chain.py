"""The blind interrogation of a scan chain, with each device identified.

What :meth:`zeqjtag.Adapter.chain` does, step for step as the ``zeqjtag
chain`` command does it (a test compares the two on the same chains):

1. Reset: read 2 data-register bits ending in Test-Logic-Reset, so every
   device's data register is its IDCODE (bit 0 = 1) or BYPASS (captures 0).
2. Shift 544 bits (eight 1-bits, then 0-bits) through the data registers and
   walk what comes out, nearest TDO first, up to the eight 1-bits.
3. Measure the instruction registers: one scan shifts in a 0 and then ones;
   the bits before that 0 comes out are the devices' captured values, so
   where the last 0 is read back is their total length. The ones leave every
   device in BYPASS; a last reset leaves the chain in Test-Logic-Reset.
4. Identify: the JEP106 manufacturer from the IDCODE, the part, its IR length
   and capture value from the parts database; one device of unknown length
   gets what the total leaves.

Data files: ``jep106.tsv`` and ``parts.json`` travel inside the package
(``zeqjtag/data``; in the source tree a link to the repository's ``data/``).
Users add parts in ``$XDG_CONFIG_HOME/zeqjtag/parts.json`` (default
``~/.config/zeqjtag/parts.json``) or pass ``parts=FILE``; the databases are
searched in the order: that file, the user's, the shipped one.
"""

from __future__ import annotations

import functools
import json
import os
import stat
from dataclasses import dataclass
from pathlib import Path
from typing import TYPE_CHECKING, Any, NamedTuple, Optional, Union

from ._contract import MAX_SCAN_BITS, MIN_SCAN_BITS, TapState
from .bits import Bits

if TYPE_CHECKING:
    from ._core import Adapter

DATA_DIR = Path(__file__).resolve().parent / "data"
# The walk's scan: 544 bits, 0xFF then zeros; the word 0x000000FF ends the chain.
CHAIN_SCAN_BITS = 544
END_MARKER = 0x000000FF
# No device's instruction register is longer; the measuring scan is sized from it.
MIN_IR_LENGTH = 2
MAX_IR_LENGTH = 64


class Manufacturer(NamedTuple):
    """A JEP106 manufacturer: bank (1-based), 7-bit code, name ("unknown" when unassigned)."""

    bank: int
    code: int
    name: str


class Part(NamedTuple):
    """One entry of the parts database."""

    idcode: int
    mask: int
    vendor: str
    part: str
    irlen: int
    idcode_opcode: int
    ir_capture: Optional[int]

    def __repr__(self) -> str:
        # As the database file writes them: hex.
        capture = "None" if self.ir_capture is None else f"{self.ir_capture:#x}"
        return (f"Part(idcode=0x{self.idcode:08X}, mask=0x{self.mask:08X}, vendor={self.vendor!r}, "
                f"part={self.part!r}, irlen={self.irlen}, idcode_opcode={self.idcode_opcode:#x}, "
                f"ir_capture={capture})")


@dataclass(frozen=True)
class Device:
    """One device of the chain; position 1 is the device nearest TDO."""

    position: int
    idcode: Optional[int]  # None: BYPASS only
    manufacturer: Optional[Manufacturer]
    part: Optional[str]
    irlen: Optional[int]
    irlen_source: Optional[str]  # "database", "derived" or None
    ir_capture_ok: Optional[bool]
    bsdl_file: Optional[str] = None  # the BSDL file that named the part (zeqjtag --bsdl-dir)

    def as_dict(self) -> dict[str, Any]:
        """The device as ``zeqjtag chain --json`` lists it."""
        return {
            "position": self.position,
            "idcode": None if self.idcode is None else f"0x{self.idcode:08X}",
            "manufacturer": None if self.manufacturer is None else self.manufacturer._asdict(),
            "part": self.part,
            "irlen": self.irlen,
            "irlen_source": self.irlen_source,
            "bsdl_file": self.bsdl_file,
            "ir_capture_ok": self.ir_capture_ok,
        }

    def __repr__(self) -> str:
        # IDCODEs in hex, as every datasheet and the command line write them.
        idcode = "BYPASS" if self.idcode is None else f"0x{self.idcode:08X}"
        maker = "" if self.manufacturer is None else f" {self.manufacturer.name!r}"
        part = "" if self.part is None else f" {self.part!r}"
        irlen = "IR ?" if self.irlen is None else f"IR {self.irlen} ({self.irlen_source})"
        return f"<zeqjtag.Device {self.position}: {idcode}{maker}{part} {irlen}>"


class Chain(list):
    """The devices found (a list of :class:`Device`, nearest TDO first), with
    ``ir_total`` (the measured total IR length, or ``None``),
    ``irlen_decided`` (every device's IR length known) and ``entries`` (each
    device's parts database entry, a :class:`Part`, or ``None``)."""

    def __init__(self, devices: list[Device], ir_total: Optional[int], irlen_decided: bool,
                 entries: Optional[list[Optional[Part]]] = None) -> None:
        super().__init__(devices)
        self.ir_total = ir_total
        self.irlen_decided = irlen_decided
        self.entries = entries if entries is not None else [None] * len(devices)

    def __repr__(self) -> str:
        total = "not measured" if self.ir_total is None else f"{self.ir_total} bits"
        decided = "" if self.irlen_decided else ", lengths not decided"
        return f"<zeqjtag.Chain of {len(self)}: {list.__repr__(self)}, IR {total}{decided}>"


class ChainError(Exception):
    """The interrogation found no end of the chain (no target, no power, a broken line, too long)."""


@functools.lru_cache(maxsize=None)
def jep106(path: Path = DATA_DIR / "jep106.tsv") -> dict[tuple[int, int], str]:
    """The JEP106 list: (bank, code) -> name."""
    names = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("#") or not line.strip():
            continue
        bank, code, name = line.split("\t", 2)
        names[int(bank), int(code)] = name
    return names


def manufacturer(idcode: int) -> Manufacturer:
    """The manufacturer an IDCODE names: bits 11..8 the continuation count, bits 7..1 the code."""
    bank, code = ((idcode >> 8) & 0xF) + 1, (idcode >> 1) & 0x7F
    return Manufacturer(bank, code, jep106().get((bank, code), "unknown"))


_PART_KEYS = ("idcode", "mask", "vendor", "part", "irlen", "idcode_opcode", "ir_capture")
_HEX_DIGITS = frozenset("0123456789abcdefABCDEF")


def _hex(value: object, where: str, digits: int) -> int:
    if (not isinstance(value, str) or not 3 <= len(value) <= 2 + digits or value[:2] not in ("0x", "0X")
            or not set(value[2:]) <= _HEX_DIGITS):
        raise ValueError(f'{where}: must be a string "0x" and 1 to {digits} hex digits')
    return int(value[2:], 16)


def _text(value: object, where: str) -> str:
    if not isinstance(value, str) or not value:
        raise ValueError(f"{where}: must be a non-empty string")
    return value


def _part(entry: object, where: str) -> Part:
    # The command line's rules, in its order, so that both refuse a file alike.
    if not isinstance(entry, dict):
        raise ValueError(f"{where}: must be an object")
    for key in sorted(entry):
        if key not in _PART_KEYS:
            raise ValueError(f"{where}.{key}: unknown key")
    for key in _PART_KEYS[:-1]:
        if key not in entry:
            raise ValueError(f"{where}.{key}: missing")
    idcode = _hex(entry["idcode"], f"{where}.idcode", 8)
    if not idcode & 1:
        raise ValueError(f"{where}.idcode: bit 0 of an IDCODE is 1")
    mask = _hex(entry["mask"], f"{where}.mask", 8)
    if not mask:
        raise ValueError(f"{where}.mask: must not be 0 (it would match every device)")
    vendor, part = _text(entry["vendor"], f"{where}.vendor"), _text(entry["part"], f"{where}.part")
    irlen = entry["irlen"]
    if isinstance(irlen, bool) or not isinstance(irlen, int) or not MIN_IR_LENGTH <= irlen <= MAX_IR_LENGTH:
        raise ValueError(f"{where}.irlen: must be an integer from {MIN_IR_LENGTH} to {MAX_IR_LENGTH}")
    opcode = _hex(entry["idcode_opcode"], f"{where}.idcode_opcode", 16)
    if opcode >> irlen:
        raise ValueError(f"{where}.idcode_opcode: does not fit in irlen bits")
    capture = None
    if "ir_capture" in entry:
        capture = _hex(entry["ir_capture"], f"{where}.ir_capture", 16)
        if capture >> irlen:
            raise ValueError(f"{where}.ir_capture: does not fit in irlen bits")
        if capture & 3 != 1:
            raise ValueError(f"{where}.ir_capture: must end in binary 01")
    return Part(idcode, mask, vendor, part, irlen, opcode, capture)


def parse_parts(text: str, source: str = "parts.json") -> list[Part]:
    """The entries of a parts database file (``man 5 zeqjtag-parts``), by the
    rules of the ``zeqjtag`` command; ``ValueError`` says what is wrong and where."""
    try:
        document = json.loads(text)
    except json.JSONDecodeError as error:
        raise ValueError(f"{source}: {error}") from None
    try:
        if not isinstance(document, dict):
            raise ValueError('(top): must be an object with "schema" and "parts"')
        for key in sorted(document):
            if key not in ("schema", "parts"):
                raise ValueError(f"{key}: unknown key")
        schema = document.get("schema")
        if isinstance(schema, bool) or schema != 1:
            raise ValueError("schema: must be 1")
        if not isinstance(document.get("parts"), list):
            raise ValueError("parts: must be an array")
        return [_part(entry, f"parts[{index}]") for index, entry in enumerate(document["parts"])]
    except ValueError as error:
        raise ValueError(f"{source}: {error}") from None


def user_parts_file() -> Optional[Path]:
    """Where a user's own parts live: ``$XDG_CONFIG_HOME/zeqjtag/parts.json``
    (an absolute ``XDG_CONFIG_HOME`` only), else ``$HOME/.config/zeqjtag/parts.json``."""
    config, home = os.environ.get("XDG_CONFIG_HOME", ""), os.environ.get("HOME", "")
    if config.startswith("/"):
        return Path(config) / "zeqjtag" / "parts.json"
    return Path(home) / ".config" / "zeqjtag" / "parts.json" if home else None


MAX_PARTS_FILE_BYTES = 16 << 20


def _read_regular_file(path: Path) -> str:
    """The text of a regular file, as the zeqjtag command reads one: a FIFO or
    a device is refused at once, never waited on; ``ValueError`` says why."""
    try:
        fd = os.open(path, os.O_RDONLY | getattr(os, "O_NONBLOCK", 0))
    except OSError as error:
        raise ValueError(f"{path}: {error.strerror}") from None
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            raise ValueError(f"{path}: not a regular file")
        with open(fd, "rb", closefd=False) as file:
            data = file.read(MAX_PARTS_FILE_BYTES + 1)
    finally:
        os.close(fd)
    if len(data) > MAX_PARTS_FILE_BYTES:
        raise ValueError(f"{path}: longer than 16 MiB")
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise ValueError(f"{path}: not UTF-8 ({error.reason} at byte {error.start})") from None


def parts_database(parts_file: Union[str, Path, None] = None) -> list[Part]:
    """The entries in the order they are searched: ``parts_file``, the user's file if present, the shipped one."""
    user = user_parts_file()
    files = [Path(parts_file)] if parts_file is not None else []
    files += [user] if user is not None and user.exists() else []
    parts: list[Part] = []
    for path in files + [DATA_DIR / "parts.json"]:
        parts += parse_parts(_read_regular_file(path), str(path))
    return parts


def find_part(parts: list[Part], idcode: int) -> Optional[Part]:
    """The first entry whose masked IDCODE matches."""
    return next((p for p in parts if (idcode & p.mask) == (p.idcode & p.mask)), None)


def walk(received: Bits) -> Optional[list[Optional[int]]]:
    """The registers in what the 544-bit scan read, nearest TDO first: an
    IDCODE, or ``None`` for a BYPASS bit; ``None`` when no end marker came."""
    value, available = received.value, len(received)
    registers: list[Optional[int]] = []
    idcodes = bypasses = 0
    while 32 * idcodes + 32 <= available:
        word = (value >> (32 * idcodes + bypasses)) & 0xFFFFFFFF
        if word & 1:
            if word == END_MARKER:
                return registers
            registers.append(word)
            idcodes += 1
        else:
            registers.append(None)
            bypasses += 1
        if 32 * idcodes + bypasses > available:
            return None
    return None


def ir_measure_bits(device_count: int) -> int:
    """The measuring scan for a chain of that many devices: twice its longest IR length, and one."""
    longest = min(max(device_count, 1) * MAX_IR_LENGTH, (MAX_SCAN_BITS - 1) // 2)
    return 2 * longest + 1


def measured_ir_total(read_back: Bits) -> Optional[int]:
    """Where the last 0 came back, if within the first half of the scan."""
    zeros = ~read_back.value & ((1 << len(read_back)) - 1)
    if not zeros:
        return None
    last = zeros.bit_length() - 1
    return last if last <= (len(read_back) - 1) // 2 else None


def decide(registers: list[Optional[int]], parts: list[Part], total: Optional[int], captured: int) -> Chain:
    """The devices with their identity, IR lengths and capture checks."""
    entries = [None if idcode is None else find_part(parts, idcode) for idcode in registers]
    irlens = [None if e is None else e.irlen for e in entries]
    sources = ["database" if n is not None else None for n in irlens]
    unknown = [i for i, n in enumerate(irlens) if n is None]
    known = sum(n for n in irlens if n is not None)
    decided = False
    if total is not None:
        if not unknown:
            decided = known == total
        elif len(unknown) == 1 and known + MIN_IR_LENGTH <= total:
            irlens[unknown[0]], sources[unknown[0]] = total - known, "derived"
            decided = True
    captures_ok: list[Optional[bool]] = [None] * len(registers)
    if total is not None:
        # Checked where a device's place in the captured bits is known: every
        # device once decided, else up to the first unknown length from TDO.
        offset = 0
        for i, irlen in enumerate(irlens):
            if irlen is None or offset + irlen > total or (not decided and sources[i] != "database"):
                break
            capture = (captured >> offset) & ((1 << irlen) - 1)
            expected = entries[i].ir_capture if entries[i] is not None else None
            captures_ok[i] = capture == expected if expected is not None else (capture & 3) == 1
            offset += irlen
    devices = [
        Device(position + 1, idcode, None if idcode is None else manufacturer(idcode),
               None if entries[position] is None else entries[position].part,
               irlens[position], sources[position], captures_ok[position])
        for position, idcode in enumerate(registers)
    ]
    return Chain(devices, total, decided, entries)


def interrogate(adapter: "Adapter", parts: Union[str, Path, None] = None) -> Chain:
    """The blind interrogation of ``adapter``'s chain with each device identified.

    Raises :class:`ChainError` when the end of the chain does not come back,
    :class:`zeqjtag.Error` when the library refuses a scan, ``ValueError``
    for a parts file that cannot be used.
    """
    database = parts_database(parts)
    adapter.dr(length=MIN_SCAN_BITS, end=TapState.TEST_LOGIC_RESET)
    received = adapter.dr(Bits(END_MARKER, CHAIN_SCAN_BITS))
    registers = walk(received)
    if registers is None:
        raise ChainError("no end of chain detected (check target/power)")
    # The data scan left every instruction register as Test-Logic-Reset set it.
    bits = ir_measure_bits(len(registers))
    read_back = adapter.ir(Bits(((1 << bits) - 1) & ~1, bits), read=True)
    adapter.dr(length=MIN_SCAN_BITS, end=TapState.TEST_LOGIC_RESET)
    total = measured_ir_total(read_back)
    captured = read_back.value & ((1 << total) - 1) if total is not None else 0
    return decide(registers, database, total, captured)
