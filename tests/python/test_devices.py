"""One device of a chain with the others in BYPASS: ir(), dr() and idcode()
with device=N, numbered from the TDO end as chain() and the zeqjtag command
number them; on ZW4402D B and on a hidden chain of three given through a
configuration file. A dr(device=N) needs device N's own instruction loaded,
with nothing since that changed the instruction registers."""

from __future__ import annotations

import json
import os
import subprocess

import pytest

import zeqjtag
from conftest import run_python, write_config
from zeqjtag import Bits, ChainError

# ZW4402D B from the TDO end; device 2 is BYPASS only (IR 8).
IDCODES = {1: 0x020F30DD, 3: 0x0362D093, 4: 0x4BA00477}
IDCODE_OPCODES = {1: Bits("0000000110"), 3: Bits("001001"), 4: Bits("1110")}


@pytest.fixture
def board():
    with zeqjtag.open(name="ZW4402D B") as adapter:
        adapter.init(openocd=True)
        yield adapter


def test_reprs_show_what_was_found(board):
    chain = board.chain()
    assert isinstance(chain[0], zeqjtag.Device)
    assert [repr(device) for device in chain] == [
        "<zeqjtag.Device 1: 0x020F30DD 'Altera' 'EP4CE22 (Cyclone IV E)' IR 10 (database)>",
        "<zeqjtag.Device 2: BYPASS IR 8 (derived)>",
        "<zeqjtag.Device 3: 0x0362D093 'Xilinx' 'XC7A35T (Artix-7)' IR 6 (database)>",
        "<zeqjtag.Device 4: 0x4BA00477 'ARM Ltd.' 'ADIv5 JTAG-DP (Cortex-M debug port)' IR 4 (database)>",
    ]
    assert repr(chain).startswith("<zeqjtag.Chain of 4: [<zeqjtag.Device 1: ") and repr(chain).endswith(", IR 28 bits>")
    assert repr(board) == f"<zeqjtag.Adapter 'ZW4402D B' location 274 handle {board.handle}>"
    assert repr(chain.entries[2]) == ("Part(idcode=0x0362D093, mask=0x0FFFFFFF, vendor='Xilinx', "
                                      "part='XC7A35T (Artix-7)', irlen=6, idcode_opcode=0x9, ir_capture=None)")


def test_idcode_of_each_device_with_the_others_in_bypass(board):
    # No chain() first: the device scans identify the chain themselves.
    assert {n: board.idcode(device=n) for n in IDCODES} == IDCODES
    with pytest.raises(ChainError, match="device 2 has no IDCODE"):
        board.idcode(device=2)
    with pytest.raises(ValueError, match="the chain has 4 devices; say which"):
        board.idcode()
    # The opcode may be given instead of taken from the database.
    assert board.idcode(device=3, opcode="0x9:6") == IDCODES[3]


def test_each_device_alone_by_its_own_instruction(board):
    for n, opcode in IDCODE_OPCODES.items():
        board.ir(opcode, device=n)
        assert board.dr(Bits(0, 32), device=n) == IDCODES[n]
        assert board.dr(length=32, device=n, end="pause-dr") == IDCODES[n]
    # The Artix-7's USER1 keeps what was written: the bits land in device 3, not beside it.
    board.ir(0b000010, device=3)
    board.dr(Bits(0xC0FFEE42, 32), device=3)
    assert board.dr(Bits(0x12345678, 32), device=3) == 0xC0FFEE42
    assert board.dr(Bits(0, 32), device=3) == 0x12345678
    # Each instruction register's capture, read from its own place in the chain.
    captures = [board.ir(length=n, device=d, read=True) for d, n in ((1, 10), (2, 8), (3, 6), (4, 4))]
    assert captures == [Bits("0000000001"), Bits("10000001"), Bits("000001"), Bits("0001")]


def test_the_cyclone_instruction_does_not_let_the_artix_be_read(board):
    board.ir(0b0000000110, device=1)
    with pytest.raises(ValueError, match=r"dr\(device=3\).*loaded device 1's instruction"):
        board.dr(Bits(0, 32), device=3, read=True)


def refused(call):
    with pytest.raises(ValueError):
        call()


# What may come between ir(device=3) and dr(device=3).
CHANGES_INSTRUCTIONS = {
    "plain ir": lambda a: a.ir("1" * 28),
    "plain dr ending in reset": lambda a: a.dr("01", end="reset"),
    "plain dr ending in pause-ir": lambda a: a.dr(Bits(0, 35), end="pause-ir"),
    "plain dr ending in shift-ir": lambda a: a.dr(Bits(0, 35), end="shift-ir"),
    "ir of device 3 ending in shift-ir": lambda a: a.ir("001001", device=3, end="shift-ir"),
    "sequence ending in pause-ir": lambda a: a.sequence().dr(length=8, end="pause-ir").execute(),
    "ir of device 3 ending in reset": lambda a: a.ir("001001", device=3, end="reset"),
    "ir of device 4": lambda a: a.ir("1110", device=4),
    "chain": lambda a: a.chain(),
    "init": lambda a: a.init(openocd=True),
    "sequence with an ir": lambda a: a.sequence().ir("1" * 28, read=False).dr(length=8).execute(),
    "sequence ending in reset": lambda a: a.sequence().dr(length=8, end="reset").execute(),
    "TRST driven low": lambda a: a.set_pins(upper1=False),
    "loop-back switched": lambda a: a.loopback(False),
}
KEEPS_INSTRUCTIONS = {
    "nothing": lambda a: None,
    "ir of device 3 ending in pause-ir": lambda a: a.ir("001001", device=3, end="pause-ir"),
    "ir of device 3 ending in pause-dr": lambda a: a.ir("001001", device=3, end="pause-dr"),
    "plain dr": lambda a: a.dr(Bits(0, 35)),
    "pulses": lambda a: a.pulses(10),
    "clock": lambda a: a.clock(3),
    "a pin driven high": lambda a: a.set_pins(lower2=True),
    "dr of device 3": lambda a: a.dr(Bits(0, 32), device=3),
    "plain ir refused for its argument": lambda a: refused(lambda: a.ir("1")),
    "plain dr ending in reset refused for its argument": lambda a: refused(lambda: a.dr(length=1, end="reset")),
    "sequence of drs": lambda a: a.sequence().dr(Bits(0, 35)).execute(),
}


@pytest.mark.parametrize("between", CHANGES_INSTRUCTIONS.values(), ids=CHANGES_INSTRUCTIONS)
def test_dr_of_a_device_after_a_change_of_instructions_is_refused(board, between):
    board.ir("001001", device=3)
    between(board)
    with pytest.raises(ValueError, match=r"dr\(device=3\): the other devices are not known to be in BYPASS"):
        board.dr(Bits(0, 32), device=3)


@pytest.mark.parametrize("between", KEEPS_INSTRUCTIONS.values(), ids=KEEPS_INSTRUCTIONS)
def test_dr_of_a_device_after_what_keeps_the_instructions(board, between):
    board.idcode(device=3)
    between(board)
    assert board.dr(Bits(0, 32), device=3) == IDCODES[3]


@pytest.mark.parametrize("call, message", [
    (lambda a: a.ir("0x9:7", device=3), "device 3 has a 6-bit instruction register; 7 bits given"),
    (lambda a: a.ir(0x40, device=3), "6-bit instruction register; 0x40 does not fit"),
    (lambda a: a.ir("0000000110", device=3), "10 bits given"),
    (lambda a: a.ir("001001", device=5), "the chain has 4 devices"),
    (lambda a: a.ir("001001", device=0), "numbered from 1"),
    (lambda a: a.ir("001001", device=True), "numbered from 1"),
    (lambda a: a.ir(device=3), "length="),
    (lambda a: a.idcode(device=3, opcode="0x9:5"), "6-bit instruction register; 5 bits given"),
    (lambda a: a.idcode(device=5), "the chain has 4 devices"),
    (lambda a: a.dr(Bits(0, 32), device=1), "init\\(\\) reset the TAPs"),
])
def test_refused_device_scans(board, call, message):
    with pytest.raises(ValueError, match=message):
        call(board)


# A hidden chain, TDI end first: a part only the user's database knows (IR 7,
# with a 12-bit register that keeps what was written), a BYPASS-only device
# (IR 3), the console's sample device (IR 5). From TDO: 5, 3, 7.
HIDDEN = [
    {"ir_length": 7, "idcode": "0x1ABCD0F3", "idcode_opcode": "0b0000101",
     "registers": [{"opcode": "0b0000010", "length": 12, "capture": "last"}]},
    {"ir_length": 3, "ir_capture": "0b101"},
    {"ir_length": 5, "idcode": "0x12345679", "idcode_opcode": 6},
]
USER_PARTS = {"schema": 1, "parts": [{"idcode": "0x1ABCD0F3", "mask": "0x0FFFFFFF", "vendor": "Bench",
                                      "part": "hidden part", "irlen": 7, "idcode_opcode": "0x05"}]}

HIDDEN_SCRIPT = """
import json, sys, zeqjtag
from zeqjtag import Bits
results = []
def attempt(call):
    try:
        value = call()
        results.append(value if value is None or isinstance(value, (int, list)) else str(value))
    except (ValueError, zeqjtag.ChainError) as error:
        results.append(type(error).__name__ + ": " + str(error))
with zeqjtag.open() as jtag:
    jtag.init()
    attempt(lambda: jtag.ir(5, device=3))                        # two lengths unknown
    attempt(lambda: len(jtag.chain(parts=sys.argv[1])))
    attempt(lambda: [d.irlen for d in jtag.chain(parts=sys.argv[1])])
    attempt(lambda: [jtag.idcode(device=n) for n in (1, 3)])
    attempt(lambda: jtag.ir(6, device=1))
    attempt(lambda: jtag.dr(Bits(0, 32), device=3))             # device 1's instruction is loaded
    attempt(lambda: jtag.ir(0b0000010, device=3))
    attempt(lambda: jtag.dr(Bits(0xABC, 12), device=3))
    attempt(lambda: int(jtag.dr(Bits(0x123, 12), device=3)))
    attempt(lambda: jtag.ir(length=3, device=2, read=True))
print(json.dumps(results))
"""


def test_a_hidden_chain_of_three_from_a_configuration_file(tmp_path):
    config = write_config(tmp_path, [{"name": "BENCH", "location": 5, "chain": HIDDEN}])
    parts = tmp_path / "parts.json"
    parts.write_text(json.dumps(USER_PARTS))
    done = run_python(HIDDEN_SCRIPT, str(parts), env={"ZEQJTAG_SIM_CONFIG": str(config)})
    assert done.returncode == 0, done.stderr
    results = json.loads(done.stdout)
    assert results[0].startswith("ChainError: ir(device=3): the instruction-register lengths are not decided")
    assert results[1:10] == [
        3, [5, 3, 7], [0x12345679, 0x1ABCD0F3], None,
        "ValueError: dr(device=3): the other devices are not known to be in BYPASS (the last ir(device=) "
        "loaded device 1's instruction); load device 3's instruction with ir(..., device=3) or "
        "idcode(device=3) first",
        None, str(Bits(0, 12)), 0xABC, "101",
    ]


UNKNOWN_PART = """
import zeqjtag
with zeqjtag.open() as jtag:
    jtag.init()
    try:
        jtag.idcode()
    except zeqjtag.ChainError as error:
        print(error)
    print(hex(jtag.idcode(opcode=0b0000101)), jtag.chain()[0].irlen_source)
"""


def test_a_part_the_database_lacks_is_read_with_the_opcode_given(tmp_path):
    config = write_config(tmp_path, [{"name": "BENCH", "location": 5, "chain": HIDDEN[:1]}])
    done = run_python(UNKNOWN_PART, env={"ZEQJTAG_SIM_CONFIG": str(config)})
    assert done.stdout.splitlines() == [
        "idcode: device 1: 0x1ABCD0F3 is not in the parts database; give opcode=", "0x1abcd0f3 derived"], done.stderr


def test_same_result_as_the_zeqjtag_command_for_idcode(tmp_path):
    cli = os.environ.get("ZEQ_CLI")
    if not cli:
        pytest.skip("this build has no zeqjtag command")
    config = write_config(tmp_path, [{"name": "BENCH", "location": 5, "chain": HIDDEN}])
    parts = tmp_path / "parts.json"
    parts.write_text(json.dumps(USER_PARTS))
    env = {**os.environ, "ZEQJTAG_SIM_CONFIG": str(config)}
    done = subprocess.run([cli, "--parts", str(parts), "--json", "idcode", "--device", "3"],
                          capture_output=True, text=True, env=env, timeout=60)
    assert done.returncode == 0, done.stderr
    python = run_python("import sys, zeqjtag\nwith zeqjtag.open() as j:\n    j.init()\n"
                        "    j.chain(parts=sys.argv[1])\n    print(j.idcode(device=3))", str(parts),
                        env={"ZEQJTAG_SIM_CONFIG": str(config)})
    assert int(json.loads(done.stdout)["idcode"], 16) == int(python.stdout) == 0x1ABCD0F3
