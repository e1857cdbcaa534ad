"""Adapter.svf: the zeqjtag command's SVF player from Python, on a simulated
device configured as the files expect it (IR 8; IDCODE 0x1A2B3C4D by opcode
E0; register 02 reads FF; register 03, 16 bits, reads back what was written).
Each case runs in a fresh interpreter with that configuration; where the
command exists, it plays the same file and must find the same."""

from __future__ import annotations

import json
import os
import subprocess

import pytest

from conftest import run_python, write_config

DEVICE = {"ir_length": 8, "idcode": "0x1A2B3C4D", "idcode_opcode": "0xE0", "registers": [
    {"opcode": "0x02", "length": 8, "capture": "0xFF"},
    {"opcode": "0x03", "length": 16, "capture": "last"}]}
ADAPTER = {"name": "T", "location": 4660, "chain": [DEVICE]}

# Plays argv[1] (a path) or, with argv[2] == "text", its text; prints one JSON line.
PLAY = """
import json, pathlib, sys, zeqjtag
path, how = sys.argv[1], sys.argv[2]
source = {"path": path, "pathlib": pathlib.Path(path), "text": pathlib.Path(path).read_text(),
          "bytes": pathlib.Path(path).read_bytes()}[how]
keep_going = len(sys.argv) > 3
with zeqjtag.open(name="T") as jtag:
    jtag.init()
    try:
        s = jtag.svf(source, keep_going=keep_going)
        out = {"ok": [s.statements, s.scans, s.checks, s.stopped]}
    except zeqjtag.SvfMismatch as e:
        assert isinstance(e, zeqjtag.Error)
        out = {"mismatch": [e.line, e.want, e.read, e.mask], "all": [m.line for m in e.summary.mismatches],
               "stopped": e.summary.stopped, "text": str(e)}
    except zeqjtag.SvfSyntaxError as e:
        assert isinstance(e, ValueError)
        out = {"syntax": [e.line, e.column], "text": str(e)}
print(json.dumps(out))
"""

IDCODE = "SIR 8 TDI(E0);\nSDR 32 TDI(0) TDO(1A2B3C4D);\n"
# (name, text, expected outcome for Python; the command's mismatched lines)
CASES = [
    ("clean", IDCODE + "SIR 8 TDI(03);\nSDR 16 TDI(BEEF);\nSDR 16 TDI(0) TDO(BEEF);\n", {"ok": [5, 5, 2, False]}),
    # OpenOCD passes these in silence: a statement after another on its line, a MASK kept over a scan without TDO.
    ("two_on_a_line", "SIR 8 TDI(E0); SDR 32 TDI(0) TDO(12345678);\n",
     {"mismatch": [1, "12345678", "1A2B3C4D", "FFFFFFFF"]}),
    ("mask_kept", "SIR 8 TDI(02);\nSDR 8 TDI(00) TDO(FF) MASK(FF);\nSDR 8 TDI(00);\nSDR 8 TDI(00) TDO(5A);\n",
     {"mismatch": [4, "5A", "FF", "FF"]}),
    ("wider_than_its_length", IDCODE + "SDR 8 TDI(1FF);\n", {"syntax": [3, 11]}),
]


def play(tmp_path, name, text, how="path", keep_going=False):
    svf = tmp_path / f"{name}.svf"
    svf.write_text(text)
    config = write_config(tmp_path, [ADAPTER])
    done = run_python(PLAY, str(svf), how, *(["keep"] if keep_going else []),
                      env={"ZEQJTAG_SIM_CONFIG": str(config)})
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout), svf, config


@pytest.mark.parametrize("name, text, expected", CASES, ids=[case[0] for case in CASES])
def test_outcomes_and_the_same_as_the_command(tmp_path, name, text, expected):
    result, svf, config = play(tmp_path, name, text)
    assert {key: result[key] for key in expected} == expected, result
    command = os.environ.get("ZEQ_CLI")
    if not command:
        return
    done = subprocess.run([command, "--adapter", "T", "--json", "svf", str(svf)], capture_output=True, text=True,
                          env={**os.environ, "ZEQJTAG_SIM_CONFIG": str(config)}, timeout=60)
    if "syntax" in result:
        line, column = result["syntax"]
        assert (done.returncode, done.stderr.split(": ")[0]) == (2, f"{svf}:{line}:{column}")
        assert result["text"] == done.stderr.strip()
        return
    report = json.loads(done.stdout)
    assert done.returncode == (1 if "mismatch" in result else 0), done.stderr
    if "mismatch" in result:
        first = report["mismatches"][0]
        assert [first["line"], first["want"], first["read"], first["mask"]] == result["mismatch"]
    else:
        assert [report["statements"], report["scans"], report["checks"], report["stopped"]] == result["ok"]


@pytest.mark.parametrize("how", ["pathlib", "text", "bytes"])
def test_a_file_given_as_a_path_object_text_or_bytes(tmp_path, how):
    result, _, _ = play(tmp_path, "clean", CASES[0][1], how)
    assert result == {"ok": [5, 5, 2, False]}


def test_keep_going_plays_to_the_end_and_names_every_mismatch(tmp_path):
    text = IDCODE.replace("1A2B3C4D", "00000000") + "SDR 32 TDI(0) TDO(1A2B3C4D);\nSDR 32 TDI(0) TDO(11111111);\n"
    stopped, _, _ = play(tmp_path, "stop", text)
    assert (stopped["all"], stopped["stopped"]) == ([2], True)
    kept, _, _ = play(tmp_path, "keep", text, keep_going=True)
    assert (kept["all"], kept["stopped"]) == ([2, 4], False)
    assert kept["text"].endswith("; 1 more")


def test_a_refused_call_is_an_error_naming_the_line_and_bad_arguments_are_value_errors(tmp_path):
    config = write_config(tmp_path, [ADAPTER])
    svf = tmp_path / "a.svf"
    svf.write_text(IDCODE + "TRST ON;\n")
    code = f"""
import zeqjtag
with zeqjtag.open(name="T") as jtag:
    jtag.init()
    for call in (lambda: jtag.svf({str(svf)!r}, trst="upper9"), lambda: jtag.svf({str(svf)!r}),
                 lambda: jtag.svf({str(tmp_path / "missing.svf")!r})):
        try:
            call()
        except ValueError as error:
            print(type(error).__name__, str(error).split(": ")[-1])
    print(jtag.svf({str(svf)!r}, trst="upper1").statements)
jtag.close()
try:
    jtag.svf({str(svf)!r})
except ValueError as error:
    print(error)
"""
    done = run_python(code, env={"ZEQJTAG_SIM_CONFIG": str(config)})
    lines = done.stdout.splitlines()
    assert lines[0].startswith("ValueError trst names one of"), done.stderr
    assert lines[1].startswith("SvfSyntaxError"), lines  # TRST ON needs a TRST pin
    assert lines[2] == "ValueError No such file or directory", lines
    assert lines[3:] == ["3", "the adapter is closed"], done.stderr
