"""The statuses that depend on the library's configuration, each in a fresh
interpreter: a configuration that cannot be read, no adapters, a remote
target that does not answer or is lost, as zeqjtag.Error."""

from __future__ import annotations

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
            print(error.name)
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
        assert out.split() == ["ZEQ_IO_ERROR", "ZEQ_IO_ERROR"], err
    finally:
        server.kill()
        server.wait()
