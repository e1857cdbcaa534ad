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


class Chain(list):
    """The devices found (a list of :class:`Device`, nearest TDO first), with
    ``ir_total`` (the measured total IR length, or ``None``) and
    ``irlen_decided`` (every device's IR length known)."""

    def __init__(self, devices: list[Device], ir_total: Optional[int], irlen_decided: bool) -> None:
        super().__init__(devices)
        self.ir_total = ir_total
        self.irlen_decided = irlen_decided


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


def _hex(entry: dict, key: str, where: str) -> int:
    value = entry.get(key)
    if not isinstance(value, str) or not value.lower().startswith("0x"):
        raise ValueError(f"{where}.{key}: must be a hex string such as \"0x1F\"")
    return int(value, 16)


def parse_parts(text: str, source: str = "parts.json") -> list[Part]:
    """The entries of a parts database file; ``ValueError`` says what is wrong."""
    try:
        document = json.loads(text)
    except json.JSONDecodeError as error:
        raise ValueError(f"{source}: {error}") from None
    if not isinstance(document, dict) or document.get("schema") != 1 or not isinstance(document.get("parts"), list):
        raise ValueError(f'{source}: must be {{"schema": 1, "parts": [...]}}')
    parts = []
    for index, entry in enumerate(document["parts"]):
        where = f"{source}: parts[{index}]"
        if not isinstance(entry, dict):
            raise ValueError(f"{where}: must be an object")
        irlen = entry.get("irlen")
        if isinstance(irlen, bool) or not isinstance(irlen, int) or not MIN_IR_LENGTH <= irlen <= MAX_IR_LENGTH:
            raise ValueError(f"{where}.irlen: must be an integer from {MIN_IR_LENGTH} to {MAX_IR_LENGTH}")
        capture = _hex(entry, "ir_capture", where) if "ir_capture" in entry else None
        parts.append(Part(_hex(entry, "idcode", where), _hex(entry, "mask", where), str(entry.get("vendor", "")),
                          str(entry.get("part", "")), irlen, _hex(entry, "idcode_opcode", where), capture))
    return parts


def user_parts_file() -> Optional[Path]:
    """Where a user's own parts live: ``$XDG_CONFIG_HOME/zeqjtag/parts.json``
    (an absolute ``XDG_CONFIG_HOME`` only), else ``$HOME/.config/zeqjtag/parts.json``."""
    config, home = os.environ.get("XDG_CONFIG_HOME", ""), os.environ.get("HOME", "")
    if config.startswith("/"):
        return Path(config) / "zeqjtag" / "parts.json"
    return Path(home) / ".config" / "zeqjtag" / "parts.json" if home else None


def parts_database(parts_file: Union[str, Path, None] = None) -> list[Part]:
    """The entries in the order they are searched: ``parts_file``, the user's file if present, the shipped one."""
    user = user_parts_file()
    files = [Path(parts_file)] if parts_file is not None else []
    files += [user] if user is not None and user.exists() else []
    parts: list[Part] = []
    for path in files + [DATA_DIR / "parts.json"]:
        parts += parse_parts(path.read_text(encoding="utf-8"), str(path))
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
    return Chain(devices, total, decided)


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
