"""Adapter.device: boundary scan from Python, the zeqjtag command's own, on the
simulated board of tests/support/boards/three.json (device 1 nearest TDO is
its PINS6, 2 the XA3S400, 3 the LCMXO2; net SCL joins LCMXO2 PB2A, XA3S400
IO_C19 and PINS6 IO_W0). One fresh interpreter runs the whole session."""

from __future__ import annotations

import json
from pathlib import Path

from conftest import run_python

TESTS = Path(__file__).resolve().parent.parent
BOARD = TESTS / "support" / "boards" / "three.json"

SESSION = """
import json, sys, zeqjtag
boards, data = sys.argv[1], sys.argv[2]
seen = {}
def refused(call):
    try:
        call()
        return "ok"
    except (ValueError, zeqjtag.ChainError) as error:
        return type(error).__name__ + ": " + str(error)
with zeqjtag.open(name="Board") as jtag:
    jtag.init()
    pins6 = jtag.device(1, bsdl=boards + "/pins6.bsd")
    seen["lengths_unknown"] = refused(pins6.sample)
    xa3s = jtag.device(2, bsdl=data + "/XA3S400_FG456.bsdl", package="FG456")
    lcmxo2 = jtag.device(3, bsdl=data + "/BSDLLCMXO2-256HCQFN32.BSM")
    seen["wrong_file"] = refused(lambda: jtag.device(1, bsdl=data + "/XA3S400_FG456.bsdl", package="FG456"))
    seen["repr"] = repr(lcmxo2)
    levels = []
    for level in (0, 1):
        lcmxo2.extest({"PB2A": level})
        levels.append((xa3s.sample()["IO_C19"], pins6.sample()["IO_W0"]))
    # Another scan between: the instructions are loaded again, the drive kept.
    jtag.dr(length=8)
    lcmxo2.extest({"PB2A": 0})
    levels.append((xa3s.sample()["IO_C19"], pins6.sample()["IO_W0"]))
    seen["levels"] = levels
    seen["not_a_port"] = refused(lambda: lcmxo2.extest({"NOPE": 1}))
    seen["an_input"] = refused(lambda: pins6.extest({"IN0": 1}))
    seen["bad_level"] = refused(lambda: pins6.extest({"OUT0": 2}))
    lcmxo2.release()
    # Released, nothing drives SCL from PB2A: PINS6 can drive it in turn.
    pins6.extest({"IO_W0": 1})
    seen["after_release"] = xa3s.sample()["IO_C19"]
    pins6.release()
print(json.dumps(seen))
"""


def test_one_device_drives_while_others_sample_and_refusals():
    done = run_python(SESSION, str(BOARD.parent), str(TESTS / "bsdl" / "data"),
                      env={"ZEQJTAG_SIM_CONFIG": str(BOARD)})
    assert done.returncode == 0, done.stderr
    seen = json.loads(done.stdout)
    assert seen["lengths_unknown"].startswith("ChainError: boundary scan: the instruction-register lengths of device")
    assert seen["wrong_file"] == ("ValueError: device(1): XA3S400_FG456 has a 6-bit instruction register, but the "
                                  "chain's measure 18 bits in all and the other devices' add up to 14")
    assert seen["repr"] == "<zeqjtag.BscanDevice LCMXO2_256HC_QFN32 device 3>"
    assert seen["levels"] == [[0, 0], [1, 1], [0, 0]]
    assert seen["not_a_port"].startswith("ValueError: bscan extest on device 3: ") and "NOPE" in seen["not_a_port"]
    assert "IN0 is an input; it cannot drive" in seen["an_input"]
    assert seen["bad_level"] == "ValueError: OUT0 is driven to 0, 1 or None (released), not 2"
    assert seen["after_release"] == 1
