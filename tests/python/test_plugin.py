"""The pytest plugin as a bench engineer runs it: the package's example test,
unchanged, on the default simulated adapter and on a chain served by
zeqjtag-rbb-server; a clear skip when the adapter is absent, an error with
--zeqjtag-require; the fixture's initialisation options."""

from __future__ import annotations

import os
import socket
import subprocess
import sys

import pytest

from conftest import built, write_config


def run_pytest(*options, test=None, env=None):
    # In the build tree the plugin is named; installed, its pytest11 entry point loads it.
    plugin = os.environ.get("ZEQ_PYTEST_PLUGIN_ARGS", "").split()
    test = test or built("ZEQ_PYTHON_EXAMPLE")
    command = [sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-rs", *plugin, str(test), *options]
    return subprocess.run(command, capture_output=True, text=True, timeout=120, cwd=test.parent,
                          env={**os.environ, **(env or {})})


def test_example_on_the_default_simulated_adapter():
    done = run_pytest()
    assert done.returncode == 0 and "1 passed" in done.stdout, done.stdout + done.stderr


@pytest.fixture
def served_chain():
    server = subprocess.Popen([built("ZEQ_RBB_SERVER"), "--adapter", "ZW4402D B", "--port", "0"],
                              stdout=subprocess.PIPE, text=True)
    yield server.stdout.readline().rsplit(":", 1)[1].strip()
    server.kill()
    server.wait()


def test_example_on_a_chain_served_over_remote_bitbang(tmp_path, served_chain):
    config = write_config(tmp_path, [{"name": "ZW4402D SIM", "location": 1, "trst": "upper1",
                                      "remote_bitbang": f"127.0.0.1:{served_chain}"}])
    done = run_pytest("--zeqjtag-config", str(config), "--zeqjtag-adapter", "ZW4402D SIM", "-s")
    assert done.returncode == 0 and "1 passed" in done.stdout, done.stdout + done.stderr


def test_an_absent_adapter_skips_with_the_reason():
    done = run_pytest("--zeqjtag-adapter", "ZW4402D Z")
    assert done.returncode == 0 and "1 skipped" in done.stdout
    assert "adapter 'ZW4402D Z' is not connected (the library offers: 'ZW4402D A', 'ZW4402D B')" in done.stdout


def test_a_missing_configuration_file_is_a_usage_error(tmp_path):
    done = run_pytest("--zeqjtag-config", str(tmp_path / "none.json"))
    assert done.returncode == pytest.ExitCode.USAGE_ERROR and "is not a file" in done.stderr


def test_require_turns_an_absent_adapter_into_an_error():
    done = run_pytest("--zeqjtag-adapter", "ZW4402D Z", "--zeqjtag-require")
    assert done.returncode == pytest.ExitCode.TESTS_FAILED and "1 error" in done.stdout, done.stdout
    assert ("adapter 'ZW4402D Z' is not connected (the library offers: 'ZW4402D A', 'ZW4402D B') "
            "(--zeqjtag-require)") in done.stdout


def test_a_missing_library_stops_the_run_before_any_test(tmp_path):
    # The plugin lives in the package, whose import loads the library: never a green run.
    test = tmp_path / "test_bench.py"
    test.write_text("def test_bench(jtag):\n    pass\n")
    done = run_pytest(test=test, env={"ZEQJTAG_LIBRARY": str(tmp_path / "libzeqjtag.so.1")})
    assert done.returncode != pytest.ExitCode.OK and "cannot load the adapter library" in done.stderr


FIXTURE_STATE = """
def test_fixture(jtag):
    assert (jtag.name, jtag.divisor, jtag.pins()["upper1"]) == EXPECTED
"""


@pytest.mark.parametrize("options, expected", [
    ([], ("ZW4402D A", 5, True)),
    (["--zeqjtag-init", "plain", "--zeqjtag-divisor", "0"], ("ZW4402D A", 0, False)),
    (["--zeqjtag-adapter", "ZW4402D B", "--zeqjtag-init=openocd", "--zeqjtag-divisor=65535"], ("ZW4402D B", 65535, True)),
])
def test_init_and_divisor_of_the_fixture(tmp_path, options, expected):
    test = tmp_path / "test_state.py"
    test.write_text(FIXTURE_STATE.replace("EXPECTED", repr(expected)))
    done = run_pytest(*options, test=test)
    assert done.returncode == 0 and "1 passed" in done.stdout, done.stdout + done.stderr


@pytest.mark.parametrize("options", [["--zeqjtag-divisor", "65536"], ["--zeqjtag-divisor", "-1"],
                                     ["--zeqjtag-divisor", "5x"], ["--zeqjtag-init", "fast"]])
def test_a_bad_init_option_is_a_usage_error(options):
    done = run_pytest(*options)
    assert done.returncode == pytest.ExitCode.USAGE_ERROR and options[0] in done.stderr, done.stderr


def test_an_unreachable_remote_target_skips_or_with_require_is_an_error(tmp_path):
    with socket.socket() as probe:  # a port where nothing listens
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    config = write_config(tmp_path, [{"name": "ZW4402D SIM", "location": 1, "remote_bitbang": f"127.0.0.1:{port}"}])
    reason = (f"adapter 'ZW4402D SIM' is not reachable: ZW4402D SIM: cannot connect to the remote_bitbang target "
              f"at 127.0.0.1:{port} (Connection refused)")
    done = run_pytest("--zeqjtag-config", str(config))
    assert done.returncode == pytest.ExitCode.OK and "1 skipped" in done.stdout and reason in done.stdout, done.stdout
    done = run_pytest("--zeqjtag-config", str(config), "--zeqjtag-require")
    assert done.returncode == pytest.ExitCode.TESTS_FAILED and f"{reason} (--zeqjtag-require)" in done.stdout
