"""Which library `import zeqjtag` loads, and the ImportError when it cannot
load all 26 entry points: stand-in libraries of the build, each alone in its
folder as libzeqjtag.so.1, in fresh interpreters."""

from __future__ import annotations

import pytest

from conftest import built, run_python

IMPORT = "import zeqjtag.raw as raw; print(raw.library.path)"


@pytest.mark.parametrize("variant, missing", [
    ("missing_first", "missing 1 of 26 entry points: JTAG_GetNumDevices"),
    ("missing_last", "missing 1 of 26 entry points: JTAG_GetErrorCodeString"),
])
def test_a_library_without_every_name_is_an_import_error_naming_it(variant, missing):
    path = built("ZEQ_TESTLIBS") / variant / "libzeqjtag.so.1"
    done = run_python("import zeqjtag", env={"ZEQJTAG_LIBRARY": str(path)})
    assert done.returncode != 0
    assert f"ImportError: zeqjtag: {path} is not a complete adapter library; {missing}" in done.stderr


def test_no_file_is_an_import_error_naming_it(tmp_path):
    done = run_python("import zeqjtag", env={"ZEQJTAG_LIBRARY": str(tmp_path / "libzeqjtag.so.1")})
    assert "ImportError: zeqjtag: cannot load the adapter library " + str(tmp_path) in done.stderr


def test_soname_is_found_by_the_platform_search_and_the_override_wins():
    complete = built("ZEQ_TESTLIBS") / "complete"
    maps = "; print(open('/proc/self/maps').read())"
    done = run_python(IMPORT + maps, env={"LD_LIBRARY_PATH": str(complete), "ZEQJTAG_LIBRARY": ""})
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("libzeqjtag.so.1\n") and f"{complete}/libzeqjtag.so.1" in done.stdout
    hostile = built("ZEQ_TESTLIBS") / "hostile" / "libzeqjtag.so.1"
    done = run_python(IMPORT + maps, env={"LD_LIBRARY_PATH": str(complete), "ZEQJTAG_LIBRARY": str(hostile)})
    assert str(hostile) in done.stdout and str(complete) not in done.stdout


def test_windows_takes_the_dll_beside_the_program(monkeypatch):
    from zeqjtag import raw

    monkeypatch.delenv("ZEQJTAG_LIBRARY", raising=False)
    monkeypatch.setattr(raw.sys, "platform", "win32")
    monkeypatch.setattr(raw.sys, "executable", "/opt/bench/python.exe")
    assert raw.default_library_path() == "/opt/bench/ZEQJTAG.DLL"
