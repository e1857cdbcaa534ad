"""The pytest plugin as a bench engineer runs it: the package's example test,
unchanged, on the default simulated adapter and on a chain served by
zeqjtag-rbb-server; a clear skip when the adapter is absent."""

from __future__ import annotations

import os
import subprocess
import sys

import pytest

from conftest import built, write_config


def run_pytest(*options):
    # In the build tree the plugin is named; installed, its pytest11 entry point loads it.
    plugin = os.environ.get("ZEQ_PYTEST_PLUGIN_ARGS", "").split()
    command = [sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-rs", *plugin,
               str(built("ZEQ_PYTHON_EXAMPLE")), *options]
    return subprocess.run(command, capture_output=True, text=True, timeout=120, cwd=built("ZEQ_PYTHON_EXAMPLE").parent)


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
