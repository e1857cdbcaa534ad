#!/usr/bin/env python3
"""What the Python binding adds to one data-register write-read.

    bench/python/dr_overhead.py BUILD_DIR [ITERATIONS]

Times Adapter.dr() of 32 and of 524280 bits (Bits in, Bits out) on the
default adapter "ZW4402D A" in loop-back, and in the same run the same
JTAG_WriteRead from C (BUILD_DIR/bin/bench_dr_c); prints microseconds per
call for both, the time the binding adds, and the ratio. The 524280-bit
scans run a hundredth as many times.
"""

import os
import subprocess
import sys
import time
from pathlib import Path


def main() -> int:
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = Path(sys.argv[1]).resolve()
    iterations = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    os.environ.setdefault("ZEQJTAG_LIBRARY", str(build / "bin" / "libzeqjtag.so.1"))
    sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "python" / "src"))
    import zeqjtag
    from zeqjtag._contract import MAX_SCAN_BITS

    baseline = subprocess.run([str(build / "bin" / "bench_dr_c"), str(iterations)], check=True,
                              capture_output=True, text=True, env={**os.environ, "ZEQJTAG_SIM_CONFIG": ""})
    c_us = {int(bits): float(us) for bits, us in (line.split() for line in baseline.stdout.splitlines())}

    print(f"{'bits':>8} {'C us/call':>11} {'Python us/call':>15} {'added us':>9} {'ratio':>6}")
    with zeqjtag.open(name="ZW4402D A") as jtag:
        jtag.init(0)
        jtag.loopback(True)
        for bits in (32, MAX_SCAN_BITS):
            pattern = zeqjtag.Bits(int.from_bytes(b"\xa5" * ((bits + 7) // 8), "little") & ((1 << bits) - 1), bits)
            rounds = iterations if bits == 32 else max(iterations // 100, 1)
            start = time.perf_counter()
            for _ in range(rounds):
                jtag.dr(pattern)
            python_us = (time.perf_counter() - start) / rounds * 1e6
            print(f"{bits:>8} {c_us[bits]:>11.2f} {python_us:>15.2f} {python_us - c_us[bits]:>9.2f} "
                  f"{python_us / c_us[bits]:>6.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
