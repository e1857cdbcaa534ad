"""chain(): the blind interrogation with identity, on the default adapters
and on configured chains whose make-up the test knows and chain() does not;
and the same chains through the zeqjtag command, which must agree."""

from __future__ import annotations

import json
import os
import subprocess

import pytest

import zeqjtag
from conftest import run_python, write_config
from zeqjtag.chain import ChainError, Part, interrogate, parse_parts, parts_database

# Run in a fresh interpreter per configuration: prints the chain as the command's JSON would list it.
CHAIN = """
import json, sys, zeqjtag
from zeqjtag.chain import ChainError
with zeqjtag.open(name=sys.argv[1]) as jtag:
    jtag.init(openocd=True)
    try:
        chain = jtag.chain()
    except ChainError as error:
        print(json.dumps({"error": str(error)}))
    else:
        print(json.dumps({"ir_total": chain.ir_total, "irlen_decided": chain.irlen_decided,
                          "devices": [device.as_dict() for device in chain]}))
"""


def dev(ir_length, idcode=None, opcode=None, capture=None):
    device = {"ir_length": ir_length}
    if idcode is not None:
        device.update(idcode=hex(idcode), idcode_opcode=opcode)
    if capture is not None:
        device["ir_capture"] = capture
    return device


# Chains as the library is configured, TDI end first; the interrogation lists them from TDO.
CHAINS = {
    "one_unknown_length_derived": [dev(5, 0x12345679, 6), dev(3)],
    "two_unknown_lengths": [dev(4, 0x4BA00477, 14), dev(7, capture="0b0000101"), dev(3, 0x10000AB1, 2)],
    "capture_not_as_database": [dev(4, 0x4BA00477, 14, capture="0b0101")],
    "length_not_as_database": [dev(8, 0x0362D093, 9)],
    "unassigned_manufacturer": [dev(2, 0x00000FFD, 1)],
    "twenty_bypasses": [dev(2)] * 20,
    "longest_registers": [dev(64, 0x0362D093, 9), dev(64)],
}


def chain_in_fresh_process(tmp_path, devices, env=None):
    config = write_config(tmp_path, [{"name": "ZW4402D T", "location": 1, "chain": devices}])
    done = run_python(CHAIN, "ZW4402D T", env={"ZEQJTAG_SIM_CONFIG": str(config), **(env or {})})
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout), config


def summary(result):
    return [(d["idcode"], d["part"] is not None, d["irlen"], d["irlen_source"], d["ir_capture_ok"])
            for d in result["devices"]], result["ir_total"], result["irlen_decided"]


EXPECTED = {
    "one_unknown_length_derived": ([(None, False, 3, "derived", True), ("0x12345679", True, 5, "database", True)],
                                   8, True),
    "two_unknown_lengths": ([("0x10000AB1", False, None, None, None), (None, False, None, None, None),
                             ("0x4BA00477", True, 4, "database", None)], 14, False),
    "capture_not_as_database": ([("0x4BA00477", True, 4, "database", False)], 4, True),
    "length_not_as_database": ([("0x0362D093", True, 6, "database", True)], 8, False),
    "unassigned_manufacturer": ([("0x00000FFD", False, 2, "derived", True)], 2, True),
    "twenty_bypasses": ([(None, False, None, None, None)] * 20, 40, False),
    # The bypass device gets what the total leaves: 122 bits, beyond any real register.
    "longest_registers": ([(None, False, 122, "derived", True), ("0x0362D093", True, 6, "database", False)],
                          128, True),
}


@pytest.mark.parametrize("name", CHAINS)
def test_configured_chains(tmp_path, name):
    result, _ = chain_in_fresh_process(tmp_path, CHAINS[name])
    assert summary(result) == EXPECTED[name]


def test_default_chain_is_identified_nearest_tdo_first():
    with zeqjtag.open(name="ZW4402D B") as jtag:
        jtag.init(openocd=True)
        chain = jtag.chain()
    assert (chain.ir_total, chain.irlen_decided) == (28, True)
    assert [(d.position, d.idcode, d.manufacturer and d.manufacturer.name, d.irlen, d.irlen_source)
            for d in chain] == [
        (1, 0x020F30DD, "Altera", 10, "database"),
        (2, None, None, 8, "derived"),
        (3, 0x0362D093, "Xilinx", 6, "database"),
        (4, 0x4BA00477, "ARM Ltd.", 4, "database"),
    ]
    assert all(d.ir_capture_ok for d in chain)
    assert chain[3].manufacturer == (5, 59, "ARM Ltd.")


def test_chain_held_in_reset_has_no_end():
    with zeqjtag.open(name="ZW4402D B") as jtag:
        jtag.init()  # TRST stays asserted: TDO reads high
        with pytest.raises(ChainError, match="no end of chain"):
            jtag.chain()


def test_user_parts_win_over_shipped_ones(tmp_path):
    user = tmp_path / "config" / "zeqjtag"
    user.mkdir(parents=True)
    (user / "parts.json").write_text(json.dumps({"schema": 1, "parts": [
        {"idcode": "0x12345679", "mask": "0x0FFFFFFF", "vendor": "Bench", "part": "board FPGA", "irlen": 5,
         "idcode_opcode": "0x6", "ir_capture": "0x1D"}]}))
    result, _ = chain_in_fresh_process(tmp_path, [dev(5, 0x12345679, 6)], {"XDG_CONFIG_HOME": str(tmp_path / "config")})
    assert [(d["part"], d["ir_capture_ok"]) for d in result["devices"]] == [("board FPGA", False)]


@pytest.mark.parametrize("text, fault", [
    ("{", "parts.json"), ('{"schema": 2, "parts": []}', "schema"),
    ('{"schema": 1, "parts": [{"idcode": "0x1", "mask": "0x1", "vendor": "V", "part": "P", "irlen": 65, '
     '"idcode_opcode": "0x1"}]}', "irlen"),
    ('{"schema": 1, "parts": [{"idcode": "0x1", "irlen": 4, "idcode_opcode": "0x1"}]}', "mask"),
])
def test_a_bad_parts_file_is_refused_with_its_fault(tmp_path, text, fault):
    bad = tmp_path / "parts.json"
    bad.write_text(text)
    with zeqjtag.open(name="ZW4402D A") as jtag:
        jtag.init()
        with pytest.raises(ValueError, match=fault):
            interrogate(jtag, bad)


def zeqjtag_command():
    command = os.environ.get("ZEQ_CLI")
    if not command:  # the only skip the packaging stage allows: the build has no such program
        pytest.skip("this tree builds no zeqjtag command (ctest sets ZEQ_CLI once it does)")
    assert os.path.isfile(command), f"ZEQ_CLI names {command}, which is not built"
    return command


@pytest.mark.parametrize("name", CHAINS)
def test_same_result_as_the_zeqjtag_command(tmp_path, name):
    command = zeqjtag_command()
    result, config = chain_in_fresh_process(tmp_path, CHAINS[name])
    done = subprocess.run([command, "--adapter", "ZW4402D T", "--init", "openocd", "--json", "chain"],
                          capture_output=True, text=True, env={**os.environ, "ZEQJTAG_SIM_CONFIG": str(config)},
                          timeout=60)
    listed = json.loads(done.stdout)
    assert (listed["ir_total"], listed["irlen_decided"], listed["devices"]) == \
        (result["ir_total"], result["irlen_decided"], result["devices"])
    # A failed capture check is the command's failure, after the same listing.
    failed = [device["position"] for device in result["devices"] if device["ir_capture_ok"] is False]
    assert done.returncode == (1 if failed else 0), done.stderr
    if failed:
        assert done.stderr == "zeqjtag: the instruction-register capture check failed on " + \
            ", ".join(f"device {p}" for p in failed) + "\n"


# Each rule of the parts database once, as the zeqjtag command words it.
ENTRY = {"idcode": "0x1", "mask": "0x1", "vendor": "V", "part": "P", "irlen": 4, "idcode_opcode": "0x1"}
BAD_PARTS = [
    [], {"schema": 1, "parts": [], "extra": 1}, {"schema": True, "parts": []}, {"schema": 1, "parts": {}},
    {"schema": 1, "parts": [ENTRY, 5]},
    {"schema": 1, "parts": [{**ENTRY, "zzz": 1, "aaa": 2}]},
    {"schema": 1, "parts": [{k: v for k, v in ENTRY.items() if k != "part"}]},
    *({"schema": 1, "parts": [{**ENTRY, key: value}]} for key, value in [
        ("idcode", "0x"), ("idcode", "0x123456789"), ("idcode", "12"), ("idcode", 1), ("idcode", "0x-1"),
        ("idcode", "0x2"), ("mask", "0x0"), ("vendor", ""), ("part", 3), ("irlen", 1), ("irlen", 65),
        ("irlen", 4.0), ("irlen", True), ("idcode_opcode", "0x10"), ("idcode_opcode", "0x12345678901234567"),
        ("ir_capture", "0x3"), ("ir_capture", "0x11"), ("ir_capture", "0x1F")]),
]


def test_same_result_as_the_zeqjtag_command_for_bad_parts_files(tmp_path):
    command = zeqjtag_command()
    for index, document in enumerate(BAD_PARTS):
        path = tmp_path / f"parts{index}.json"
        path.write_text(json.dumps(document))
        with pytest.raises(ValueError) as refused:
            parse_parts(path.read_text(), str(path))
        done = subprocess.run([command, "--parts", str(path), "chain"], capture_output=True, text=True, timeout=60)
        assert (done.returncode, done.stderr.strip()) == (2, f"zeqjtag: {refused.value}"), document
    # Files that are no files, refused at once (a FIFO without a writer would block a plain read).
    os.mkfifo(tmp_path / "fifo")
    (tmp_path / "folder").mkdir()
    for path in (tmp_path / "fifo", tmp_path / "folder", tmp_path / "missing.json"):
        with pytest.raises(ValueError) as refused:
            parts_database(path)
        done = subprocess.run([command, "--parts", str(path), "chain"], capture_output=True, text=True, timeout=60)
        assert (done.returncode, done.stderr.strip()) == (2, f"zeqjtag: {refused.value}")
    good = tmp_path / "good.json"
    good.write_text(json.dumps({"schema": 1, "parts": [{**ENTRY, "ir_capture": "0xD", "idcode": "0X1aF"}]}))
    assert parse_parts(good.read_text()) == [Part(0x1AF, 1, "V", "P", 4, 1, 0xD)]
