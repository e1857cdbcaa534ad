"""What the zeqjtag tests share: where the built programs are, a Python
subprocess with its own library configuration, and, with ZEQ_NO_SKIPS set
(the packaging stage), every skip turned into a failure, but the comparison
with the zeqjtag command in a build that has no such command (ZEQ_CLI unset)."""

from __future__ import annotations

import json
import os
import subprocess
import sys
from pathlib import Path

import pytest


def built(variable: str) -> Path:
    """A file of the build named by an environment variable that ctest sets."""
    value = os.environ.get(variable)
    if not value:
        pytest.fail(f"{variable} is not set; ctest sets it (tests/python/CMakeLists.txt)")
    return Path(value)


def run_python(code: str, *args: str, env: dict[str, str] | None = None,
               timeout: float = 60) -> subprocess.CompletedProcess:
    """Runs ``code`` with ``args`` in a fresh interpreter (the library reads its configuration once per process)."""
    return subprocess.run([sys.executable, "-c", code, *args], env={**os.environ, **(env or {})},
                          capture_output=True, text=True, timeout=timeout)


def write_config(folder: Path, adapters: list[dict]) -> Path:
    """A library configuration file with these adapters."""
    path = folder / "adapters.json"
    path.write_text(json.dumps({"adapters": adapters}))
    return path


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    no_program = item.name.startswith("test_same_result_as_the_zeqjtag_command") and not os.environ.get("ZEQ_CLI")
    if os.environ.get("ZEQ_NO_SKIPS") and report.skipped and not hasattr(report, "wasxfail") and not no_program:
        report.outcome = "failed"
        report.longrepr = f"skipped where no skip is allowed (ZEQ_NO_SKIPS): {report.longrepr}"
