"""zeqjtag.bsdl.parse: the command line's BSDL reader from Python. Every real
vendor file of the BSDL tests reads to the same part as `zeqjtag bsdl --json`
gives, a few facts checked by hand; a bad file raises BsdlError with its
line, as the command says it."""

from __future__ import annotations

import json
import os
import subprocess
from pathlib import Path

import pytest

import zeqjtag

DATA = Path(__file__).resolve().parent.parent / "bsdl" / "data"
FILES = sorted(p.name for p in DATA.iterdir() if p.suffix.lower() in (".bsdl", ".bsm", ".bsd"))


@pytest.mark.parametrize("name", FILES)
def test_the_same_part_as_the_command(name):
    part = zeqjtag.bsdl.parse(DATA / name)
    assert part["boundary_length"] == len({cell["cell"] for cell in part["boundary"]})
    assert all(len(opcode) == part["instruction_length"] for opcodes in part["instructions"].values()
               for opcode in opcodes)
    command = os.environ.get("ZEQ_CLI")
    if command:
        done = subprocess.run([command, "--json", "bsdl", str(DATA / name)], capture_output=True, text=True,
                              timeout=60)
        listed = json.loads(done.stdout)
        for key in ("schema", "command", "file"):
            listed.pop(key)
        assert listed == part


def test_facts_checked_by_hand():
    part = zeqjtag.bsdl.parse(str(DATA / "XA3S400_FG456.bsdl"))
    assert (part["entity"], part["instruction_length"], part["boundary_length"]) == ("XA3S400_FG456", 6, 815)
    assert part["instructions"]["IDCODE"] == ["001001"]
    assert part["idcode_register"] == "XXXX0001010000011100000010010011"


def test_a_bad_file_names_its_line(tmp_path):
    bad = tmp_path / "bad.bsd"
    bad.write_text((DATA / "XA3S400_FG456.bsdl").read_text().replace("attribute BOUNDARY_LENGTH of XA3S400_FG456 : "
                                                                     "entity is 815;",
                                                                     "attribute BOUNDARY_LENGTH of XA3S400_FG456 : "
                                                                     "entity is 814;"))
    with pytest.raises(zeqjtag.bsdl.BsdlError) as refused:
        zeqjtag.bsdl.parse(bad)
    assert refused.value.file == str(bad) and refused.value.line > 0
    assert str(refused.value).startswith(f"{bad}:{refused.value.line}: ")
    command = os.environ.get("ZEQ_CLI")
    if command:
        done = subprocess.run([command, "bsdl", str(bad)], capture_output=True, text=True, timeout=60)
        assert (done.returncode, done.stderr.strip()) == (2, f"zeqjtag: {refused.value}")
    with pytest.raises(OSError):
        zeqjtag.bsdl.parse(tmp_path / "missing.bsd")
