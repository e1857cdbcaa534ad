"""The pytest plugin of zeqjtag (entry point ``pytest11``): the ``jtag`` fixture.

``jtag`` gives an opened and initialised :class:`zeqjtag.Adapter`, closed
after the test. Which one:

- ``--zeqjtag-adapter NAME``: the adapter of that name; without it, the
  first adapter the library offers;
- ``--zeqjtag-config FILE``: the library's configuration file
  (``ZEQJTAG_SIM_CONFIG``, see ``man 5 zeqjtag-config``), for simulated
  chains and remote_bitbang targets.

How it is initialised:

- ``--zeqjtag-init openocd`` (the default): the console's OpenOCD
  initialisation, ``init(openocd=True)``, which also releases a TRST wired
  to upper pin 1; ``--zeqjtag-init plain``: ``init()`` alone;
- ``--zeqjtag-divisor N``: the clock divisor, 0..65535 (default 5, 1 MHz).

A test using ``jtag`` is skipped, with the reason, when the adapter is not
there (not listed, or a remote_bitbang target that does not answer); with ``--zeqjtag-require`` it is an error instead, so that a bench
run without its bench cannot pass. A library that cannot be loaded stops
pytest before any test: the plugin is part of the package, whose import
loads the library.
"""

from __future__ import annotations

import os
from typing import TYPE_CHECKING, Iterator

import pytest

if TYPE_CHECKING:
    import zeqjtag


def pytest_addoption(parser: pytest.Parser) -> None:
    group = parser.getgroup("zeqjtag", "JTAG adapters through libzeqjtag")
    group.addoption("--zeqjtag-adapter", metavar="NAME", default=None,
                    help="the adapter the jtag fixture opens (default: the first one)")
    group.addoption("--zeqjtag-config", metavar="FILE", default=None,
                    help="the libzeqjtag configuration file (sets ZEQJTAG_SIM_CONFIG)")
    group.addoption("--zeqjtag-require", action="store_true", default=False,
                    help="an absent adapter is an error, not a skip")
    group.addoption("--zeqjtag-init", choices=("openocd", "plain"), default="openocd",
                    help="openocd: init and release TRST on upper pin 1 (default); plain: init alone")
    group.addoption("--zeqjtag-divisor", metavar="N", type=_divisor, default=5,
                    help="the clock divisor the fixture initialises with, 0..65535 (default 5: 1 MHz)")


def _divisor(text: str) -> int:
    # argparse turns the ValueError into a usage error that names the option.
    value = int(text, 10)
    if not 0 <= value <= 65535:
        raise ValueError(text)
    return value


_divisor.__name__ = "divisor"  # argparse names the type in its message


def pytest_configure(config: pytest.Config) -> None:
    # The library reads its configuration once, on the first call that needs
    # the adapters: the file is named before any test runs.
    path = config.getoption("--zeqjtag-config")
    if path is not None:
        if not os.path.isfile(path):
            raise pytest.UsageError(f"--zeqjtag-config: {path} is not a file")
        os.environ["ZEQJTAG_SIM_CONFIG"] = os.path.abspath(path)


def _missing(config: pytest.Config, reason: str) -> None:
    if config.getoption("--zeqjtag-require"):
        pytest.fail(f"{reason} (--zeqjtag-require)", pytrace=False)
    pytest.skip(reason)


@pytest.fixture
def jtag(request: pytest.FixtureRequest) -> Iterator["zeqjtag.Adapter"]:
    """An opened, initialised adapter (see ``--zeqjtag-adapter``), closed after the test."""
    config = request.config
    try:
        import zeqjtag
    except ImportError as error:
        _missing(config, f"no adapter library: {error}")
    wanted = config.getoption("--zeqjtag-adapter")
    offered = zeqjtag.adapters()
    chosen = [a for a in offered if wanted is None or a.name == wanted]
    if not chosen:
        names = ", ".join(repr(a.name) for a in offered) or "none"
        what = f"adapter {wanted!r} is" if wanted is not None else "no adapter is"
        _missing(config, f"{what} not connected (the library offers: {names})")
    try:
        adapter = zeqjtag.open(name=chosen[0].name, location=chosen[0].location)
    except zeqjtag.Error as error:
        if error.name != "ZEQ_DEVICE_NOT_FOUND":
            raise
        # Listed but not there: a remote_bitbang target that does not answer.
        _missing(config, f"adapter {chosen[0].name!r} is not reachable: {error.reason or error}")
    with adapter:
        adapter.init(config.getoption("--zeqjtag-divisor"), openocd=config.getoption("--zeqjtag-init") == "openocd")
        yield adapter
