#!/usr/bin/env python3
"""The interconnect test's scans and time on generated boards.

    bench/bscan/interconnect.py [BUILD_DIR] [NETS...]

BUILD_DIR holds bin/zeqjtag and the library beside it (default build);
NETS the board sizes (default 25 200 1000). Each board is four devices of a
generated part with one bidirectional pin per two nets, every net joining
two devices; the library simulates it from its configuration. For each size
it prints the patterns and scans `zeqjtag bscan test` reports, the time the
test itself took, the whole program's wall time (the chain identified
first), and the same board with a short, an open and a stuck net injected,
with what the diagnosis said. Figures only: nothing is asserted.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

DEVICES = 4


def part(pins):
    """A BSDL part with `pins` bidirectional pins, each with its control cell."""
    ports = ", ".join(f"P{i}" for i in range(pins))
    pin_map = ", ".join(f"P{i}:{i + 5}" for i in range(pins))
    cells = []
    for i in range(pins):
        cells.append(f"{2 * i} (BC_7, P{i}, bidir, X, {2 * i + 1}, 0, Z)")
        cells.append(f"{2 * i + 1} (BC_1, *, control, 0)")
    register = " &\n    ".join(f'"{cell}, "' for cell in cells[:-1]) + f' &\n    "{cells[-1]}"'
    return f"""entity WIDE is
  generic (PHYSICAL_PIN_MAP : string := "BGA");
  port (TCK, TMS, TDI : in bit; TDO : out bit; {ports} : inout bit);
  use STD_1149_1_2001.all;
  attribute PIN_MAP of WIDE : entity is PHYSICAL_PIN_MAP;
  constant BGA : PIN_MAP_STRING := "TCK:1, TMS:2, TDI:3, TDO:4, {pin_map}";
  attribute TAP_SCAN_IN of TDI : signal is true;
  attribute TAP_SCAN_OUT of TDO : signal is true;
  attribute TAP_SCAN_MODE of TMS : signal is true;
  attribute TAP_SCAN_CLOCK of TCK : signal is (20.0e6, BOTH);
  attribute INSTRUCTION_LENGTH of WIDE : entity is 4;
  attribute INSTRUCTION_OPCODE of WIDE : entity is
    "BYPASS (1111), EXTEST (0000), SAMPLE (0001), IDCODE (0010)";
  attribute INSTRUCTION_CAPTURE of WIDE : entity is "0101";
  attribute IDCODE_REGISTER of WIDE : entity is "0001" & "0101010101010101" & "00001111001" & "1";
  attribute BOUNDARY_LENGTH of WIDE : entity is {2 * pins};
  attribute BOUNDARY_REGISTER of WIDE : entity is
    {register};
end WIDE;
"""


def board(folder, nets, faults):
    """The library's configuration and the netlist: net j joins devices
    u1-u2 (even j) or u3-u4 (odd j) at pin P(j // 2)."""
    pins = (nets + 1) // 2
    with open(os.path.join(folder, "wide.bsd"), "w") as f:
        f.write(part(pins))
    names = [f"N{j}" for j in range(nets)]
    joins = [[f"u{1 + 2 * (j % 2)}.P{j // 2}", f"u{2 + 2 * (j % 2)}.P{j // 2}"] for j in range(nets)]
    config = {"adapters": [{
        "name": "Bench", "location": 8000,
        "chain": [{"name": f"u{d + 1}", "bsdl": os.path.join(folder, "wide.bsd")} for d in range(DEVICES)],
        "nets": [{"name": n, "pins": p, "pull": "up"} for n, p in zip(names, joins)],
        "faults": faults}]}
    # The configuration's chain is listed from TDI: its last device is device 1.
    netlist = {"devices": {f"u{d + 1}": {"device": DEVICES - d, "bsdl": "wide.bsd"} for d in range(DEVICES)},
               "nets": [{"name": n, "pins": p} for n, p in zip(names, joins)]}
    with open(os.path.join(folder, "config.json"), "w") as f:
        json.dump(config, f)
    with open(os.path.join(folder, "netlist.json"), "w") as f:
        json.dump(netlist, f)


def run(zeqjtag, folder):
    env = dict(os.environ, ZEQJTAG_SIM_CONFIG=os.path.join(folder, "config.json"))
    start = time.perf_counter()
    done = subprocess.run([zeqjtag, "--json", "bscan", "test", os.path.join(folder, "netlist.json")],
                          env=env, capture_output=True, text=True)
    wall = time.perf_counter() - start
    if done.returncode not in (0, 1):
        sys.exit(f"zeqjtag bscan test: exit {done.returncode}: {done.stderr.strip()}")
    return json.loads(done.stdout), wall


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    sizes = [int(n) for n in sys.argv[2:]] or [25, 200, 1000]
    zeqjtag = os.path.join(build, "bin", "zeqjtag")
    print(f"{'nets':>5} {'patterns':>8} {'scans':>5} {'test ms':>8} {'program ms':>10}   faulty board")
    for nets in sizes:
        with tempfile.TemporaryDirectory() as folder:
            board(folder, nets, [])
            runs = [run(zeqjtag, folder) for _ in range(5)]
            report = runs[0][0]
            test_ms = statistics.median(r["time_ms"] for r, _ in runs)
            wall_ms = statistics.median(w for _, w in runs) * 1000
            board(folder, nets, [{"short": ["N1", f"N{nets - 2}"]}, {"open": f"u2.P{nets // 4}"},
                                 {"stuck": f"N{nets // 2 + 1}", "value": 0}])
            faulty, _ = run(zeqjtag, folder)
            print(f"{nets:>5} {report['patterns']:>8} {report['scans']:>5} {test_ms:>8.1f} {wall_ms:>10.1f}   "
                  + "; ".join(faulty["faults"]))


if __name__ == "__main__":
    main()
