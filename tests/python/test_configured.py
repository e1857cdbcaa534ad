"""The statuses that depend on the library's configuration, each in a fresh
interpreter: a configuration that cannot be read, no adapters, a remote
target that does not answer or is lost, as zeqjtag.Error."""

from __future__ import annotations

import json
import os
import socket
import subprocess
import sys

import pytest

from conftest import built, run_python, write_config

# Prints the status name of each call's Error, or "ok".
CALLS = """
import sys, zeqjtag
def outcome(call):
    try:
        call()
        return "ok"
    except zeqjtag.Error as error:
        return error.name
print(" ".join(outcome(c) for c in (zeqjtag.adapters, zeqjtag.open, lambda: zeqjtag.open(name="X", location=1))))
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.mark.parametrize("config, expected", [
    ("{ not json", "ZEQ_IO_ERROR ZEQ_IO_ERROR ZEQ_IO_ERROR"),
    ('{"adapters": []}', "ok ZEQ_DEVICE_NOT_FOUND ZEQ_INVALID_DEVICE_NAME"),
    ('{"adapters": [{"name": "X", "location": 1, "remote_bitbang": "127.0.0.1:PORT", "timeout_ms": 500}]}',
     "ok ZEQ_DEVICE_NOT_FOUND ZEQ_DEVICE_NOT_FOUND"),
])
def test_configuration_statuses(tmp_path, config, expected):
    path = tmp_path / "adapters.json"
    path.write_text(config.replace("PORT", str(free_port())))
    done = run_python(CALLS, env={"ZEQJTAG_SIM_CONFIG": str(path)})
    assert done.stdout.split() == expected.split(), done.stderr


# Prints each refused call's status name and reason, one line each.
REASONS = """
import sys, zeqjtag
for call in (zeqjtag.adapters, lambda: zeqjtag.open(name="ZW4402D SIM")):
    try:
        call()
    except zeqjtag.Error as error:
        print(error.name, error.reason, sep="|")
"""


@pytest.mark.parametrize("adapter, expected", [
    ({"name": "ZW4402D SIM", "location": 1, "remote_bitbang": "127.0.0.1:PORT"},
     ["ZEQ_DEVICE_NOT_FOUND|ZW4402D SIM: cannot connect to the remote_bitbang target at 127.0.0.1:PORT "
      "(Connection refused)"]),
    ({"name": "ZW4402D SIM", "location": 1, "chain": [{"ir_length": 1}]},
     ["ZEQ_IO_ERROR|CONFIG: adapters[0].chain[0].ir_length: must be at least 2"] * 2),
    ({"name": "ZW4402D SIM", "location": 1, "remote_bitbang": "127.0.0.1:PORT", "tdo_idle": 0},
     ['ZEQ_IO_ERROR|CONFIG: adapters[0]: "tdo_idle" describes a simulated chain, not a remote_bitbang target'] * 2),
])
def test_the_error_carries_the_reason_the_library_wrote(tmp_path, adapter, expected):
    port = str(free_port())
    config = write_config(tmp_path, [json.loads(json.dumps(adapter).replace("PORT", port))])
    done = run_python(REASONS, env={"ZEQJTAG_SIM_CONFIG": str(config)})
    wanted = [line.replace("PORT", port).replace("CONFIG", str(config)) for line in expected]
    assert done.stdout.splitlines() == wanted
    # ...and still reaches standard error, as the library wrote it: once.
    assert done.stderr.splitlines() == ["libzeqjtag: " + wanted[0].split("|", 1)[1]]


LOST = """
import sys, zeqjtag
with zeqjtag.open(name="ZW4402D SIM") as jtag:
    jtag.init(openocd=True)
    print(hex(jtag.chain()[0].idcode), flush=True)
    sys.stdin.readline()  # the server is killed meanwhile
    for call in (lambda: jtag.dr(length=32), lambda: jtag.dr("01")):
        try:
            call()
        except zeqjtag.Error as error:
            print(error.name, error.reason, sep="|")
"""


def test_a_lost_remote_target_is_an_io_error(tmp_path):
    server = subprocess.Popen([built("ZEQ_RBB_SERVER"), "--adapter", "ZW4402D A", "--port", "0"],
                              stdout=subprocess.PIPE, text=True)
    try:
        port = server.stdout.readline().rsplit(":", 1)[1].strip()
        config = write_config(tmp_path, [{"name": "ZW4402D SIM", "location": 1, "remote_bitbang": f"127.0.0.1:{port}"}])
        host = subprocess.Popen([sys.executable, "-c", LOST],
                                env={**os.environ, "ZEQJTAG_SIM_CONFIG": str(config)},
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        assert host.stdout.readline().strip() == "0x12345679"
        server.kill()
        server.wait()
        out, err = host.communicate("\n", timeout=60)
        (first, why), (second, again) = (line.split("|") for line in out.splitlines())
        assert (first, second) == ("ZEQ_IO_ERROR", "ZEQ_IO_ERROR"), err
        # The library says why once; the later call carries the same reason.
        assert why.startswith(f"ZW4402D SIM: remote_bitbang target at 127.0.0.1:{port}: ")
        assert again == f"{why} (reported earlier; reopen the adapter)"
        assert err.count(why) == 1
    finally:
        server.kill()
        server.wait()


HOLD = """
import sys, zeqjtag
with zeqjtag.open(name="ZW4402D SIM") as jtag:
    jtag.init()
    print("connected", flush=True)
    sys.stdin.readline()
"""
SECOND = """
import zeqjtag
try:
    with zeqjtag.open(name="ZW4402D SIM") as jtag:
        jtag.init()
        jtag.dr(length=32)
except zeqjtag.Error as error:
    print(error.name, error.reason, sep="|")
"""


def test_a_busy_server_is_the_reason(tmp_path):
    server = subprocess.Popen([built("ZEQ_RBB_SERVER"), "--adapter", "ZW4402D A", "--port", "0"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    holder = None
    try:
        port = server.stdout.readline().rsplit(":", 1)[1].strip()
        config = write_config(tmp_path, [{"name": "ZW4402D SIM", "location": 1, "remote_bitbang": f"127.0.0.1:{port}"}])
        env = {**os.environ, "ZEQJTAG_SIM_CONFIG": str(config)}
        holder = subprocess.Popen([sys.executable, "-c", HOLD], env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        assert holder.stdout.readline().strip() == "connected"
        done = run_python(SECOND, env={"ZEQJTAG_SIM_CONFIG": str(config)})
        assert done.stdout.strip() == (f"ZEQ_IO_ERROR|ZW4402D SIM: remote_bitbang target at 127.0.0.1:{port}: "
                                       "zeqjtag-rbb-server: busy: another host is connected; try again later")
    finally:
        if holder is not None:
            holder.communicate("\n", timeout=60)
        server.kill()
        server.wait()


# A session through the binding on an adapter that records it.
RECORDED_SESSION = """
import zeqjtag
with zeqjtag.open(name="R") as adapter:
    adapter.init(openocd=True)
    adapter.ir(0xE0, 8)
    print(hex(adapter.dr(0, 32).value))
    adapter.pulses(50)
    adapter.dr(0, 32, end=zeqjtag.TapState.PAUSE_DR)
"""


def test_a_recording_adapter_writes_svf_that_plays_back(tmp_path):
    """"record" relative to the configuration file; the recording, played by
    zeqjtag svf against the same chain without it, passes (where this build
    has the command)."""
    chain = [{"ir_length": 8, "idcode": "0x1A2B3C4D", "idcode_opcode": "0xE0"}]
    config = write_config(tmp_path, [{"name": "R", "location": 7, "record": "session.svf", "chain": chain}])
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    done = subprocess.run([sys.executable, "-c", RECORDED_SESSION], cwd=elsewhere, capture_output=True, text=True,
                          timeout=60, env={**os.environ, "ZEQJTAG_SIM_CONFIG": str(config)})
    assert done.returncode == 0 and done.stdout.split() == ["0x1a2b3c4d"], done.stderr
    text = (tmp_path / "session.svf").read_text()
    for statement in ("SIR 8 TDI (E0) TDO (01);\n", "SDR 32 TDI (00000000) TDO (1A2B3C4D);\n",
                      "RUNTEST IDLE 50 TCK;\n", "ENDDR DRPAUSE;\nSDR 32 TDI (00000000) TDO (1A2B3C4D);\n"):
        assert statement in text, text
    command = os.environ.get("ZEQ_CLI")
    if command:
        plain = tmp_path / "plain"
        plain.mkdir()
        played = subprocess.run([command, "-a", "R", "--init", "openocd", "svf", str(tmp_path / "session.svf")],
                                capture_output=True, text=True, timeout=60,
                                env={**os.environ, "ZEQJTAG_SIM_CONFIG": str(write_config(plain, [
                                    {"name": "R", "location": 7, "chain": chain}]))})
        assert played.returncode == 0, played.stderr
